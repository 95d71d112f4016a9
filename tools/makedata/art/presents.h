// Wrapped presents and tree baubles: boxes shaded from the left with a ribbon cross and a bow.
#pragma once

#include <cstdint>

#include "makedata/art/brush_canvas.h"

namespace brush {

struct PresentColours {
  int paperFirst = 0, paperCount = 1;  // the paper, lit to dark
  std::uint8_t ribbon = 0, ribbonLight = 0;
};

// A box `width` x `height` standing on row baseY with its left edge at x; the lid is a
// little wider and lighter than the box.
void PaintPresent(Picture& p, int x, int baseY, int width, int height, const PresentColours& c);

// A glass ball with a highlight: ramp first..first+count-1 dark to light.
void PaintBauble(Picture& p, int cx, int cy, int radius, int first, int count, std::uint8_t shine);

}  // namespace brush
