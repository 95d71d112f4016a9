// Winter scenery for pictures painted in code: stars, a glowing moon, snowy hills, pine
// trees and houses with lit windows. Colours are palette entries the caller has set up.
#pragma once

#include <functional>
#include <vector>

#include "makedata/art/brush_canvas.h"

namespace brush {

// Scatters `count` stars inside the box; a star lands only where `sky` says the pixel is
// open sky. Most stars are single pixels; a few bright ones get a small cross.
void AddStars(Picture& p, Dice& dice, int count, int x0, int y0, int x1, int y1,
              std::uint8_t dim, std::uint8_t bright, const std::function<bool(std::uint8_t)>& sky);

// The moon's face: a disc shaded from its lit upper left, with a few soft grey seas.
void PaintMoon(Picture& p, int cx, int cy, int radius, int faceFirst, int faceCount);

// The top row of the ground in each column: gentle rolling hills around `baseY`.
std::vector<int> HillLine(int baseY, int amplitude, double phase);
// Snow from each column's hill line down to `bottom`: bright on the crests, blue in hollows.
void PaintSnow(Picture& p, const std::vector<int>& hill, int bottom, int first, int count);

// A snowy pine, `height` tall, trunk foot at (x, baseY).
struct PineColours {
  int greenFirst = 0, greenCount = 1;  // needles, dark to light
  std::uint8_t snow = 0, trunk = 0;
};
void PaintPine(Picture& p, int x, int baseY, int height, const PineColours& c);

// A little house with a snowy roof and warm windows, its lower left corner at (x, baseY).
struct HouseColours {
  std::uint8_t wall = 0, wallShade = 0, roof = 0, roofEdge = 0, window = 0, windowFrame = 0;
};
void PaintHouse(Picture& p, int x, int baseY, int width, int height, const HouseColours& c);

}  // namespace brush
