// Filled shapes added to a coverage mask, and ways to paint a mask or a box: flat, with a
// dithered vertical gradient, or with any colour rule. Integer geometry throughout, so every
// machine draws the same pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "makedata/art/brush_canvas.h"

namespace brush {

struct Point {
  int x = 0, y = 0;
};

void AddRect(Mask& mask, int x0, int y0, int x1, int y1);  // inclusive corners
void AddEllipse(Mask& mask, int cx, int cy, int rx, int ry);
inline void AddCircle(Mask& mask, int cx, int cy, int r) { AddEllipse(mask, cx, cy, r, r); }
// Any simple or self-touching polygon, filled by the even-odd rule at pixel centres.
void AddPolygon(Mask& mask, const std::vector<Point>& corners);
void AddTriangle(Mask& mask, Point a, Point b, Point c);
// A line `width` pixels thick (round ends).
void AddLine(Mask& mask, Point a, Point b, int width);

// Colours every pixel of the mask by `colourAt`.
void PaintMask(Picture& p, const Mask& mask, const std::function<std::uint8_t(int x, int y)>& colourAt);

// A dithered ramp from level `topLevel` on row y0 to `bottomLevel` on row y1 over the
// entries first..first+count-1 (levels in entries, 0 = first), inside the box.
void VerticalGradient(Picture& p, int x0, int y0, int x1, int y1, int first, int count, int topLevel,
                      int bottomLevel);
// The colour such a gradient gives at (x, y), for painting a mask with it.
std::uint8_t GradientEntry(int x, int y, int y0, int y1, int first, int count, int topLevel, int bottomLevel);

// 8x8 ordered dither over a level in 1/64 steps: the entry first + floor or ceiling.
std::uint8_t DitherSixtyFourths(int first, int count, int sixtyFourths, int x, int y);

}  // namespace brush
