// Big lettering from an alphabet of our own (5 x 7 cells), scaled up with softened corners
// and shaded with a bevel, as picture titles of the time were.
#pragma once

#include <string_view>

#include "makedata/art/brush_canvas.h"

namespace brush {

// Width in pixels of `text` at `scale` pixels per cell (letters 5 cells wide, 1 cell apart).
int TextWidth(std::string_view text, int scale);

// Adds `text` to `mask` with its top-left corner at (x, y).
void AddText(Mask& mask, std::string_view text, int x, int y, int scale);
// The same, centred on column `centreX`.
void AddTextCentred(Mask& mask, std::string_view text, int centreX, int y, int scale);

// Shading of a lettering mask. The face runs down a ramp of `faceCount` entries from
// `faceFirst` (top of the letters, `top`..`bottom` rows) with the dither; the `bevel` pixels
// nearest an upper-left edge take `light`, those nearest a lower-right edge take `dark`.
struct BevelStyle {
  int faceFirst = 0, faceCount = 1;
  int top = 0, bottom = 199;
  int bevel = 2;
  std::uint8_t light = 0, dark = 0;
  int outline = -1;        // colour of a one-pixel rim around the letters, -1 for none
  int shadow = -1;         // colour of a drop shadow, -1 for none
  int shadowOffset = 3;
};
void PaintBevelled(Picture& p, const Mask& mask, const BevelStyle& style);

// Every pixel of the mask in one colour (lettering whose colour a scene drives).
void PaintFlat(Picture& p, const Mask& mask, std::uint8_t colour);

}  // namespace brush
