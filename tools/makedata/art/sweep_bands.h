// The opening logos: the scene lights colours 1 to 7 one after another, so a logo whose
// pixels run 1..7 from left to right is swept by light. The bands lean a little, like the
// light catching the letters at an angle.
#pragma once

#include <cstdint>

#include "makedata/art/brush_canvas.h"

namespace brush {

// The band (1..7) of a pixel of a logo spanning columns left..right.
std::uint8_t SweepBand(int x, int y, int left, int right, int lean);

// Every pixel of the mask in its band.
void PaintSweepBands(Picture& p, const Mask& mask, int left, int right, int lean);

}  // namespace brush
