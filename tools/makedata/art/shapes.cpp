/*
 * Collects shapes in coverage masks with whole-number geometry and turns masks or boxes into
 * palette entries. The Add functions just set pixels, so shapes added to one mask unite. Triangles
 * are filled by AddPolygon and thick lines are stamped from circles. Gradients pass through
 * GradientEntry to DitherSixtyFourths, which clamps the level and lets Bayer8 choose between two
 * neighbouring entries.
 */
#include "makedata/art/shapes.h"

#include <algorithm>
#include <cstdlib>

namespace brush {

namespace {

// Holds each threshold from 0 to 63 once; the masks repeat the tile and also work for negative
// coordinates.
int Bayer8(int x, int y) {
  static constexpr int kMatrix[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  return kMatrix[y & 7][x & 7];
}

}  // namespace

void AddRect(Mask& mask, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) mask.Set(x, y);
}

// The added quarter term rounds the outline outwards: with radii 4 and 3, pixel (3, 2) gives 145
// and passes against 144 + 6.
void AddEllipse(Mask& mask, int cx, int cy, int rx, int ry) {
  if (rx <= 0 || ry <= 0) return;
  // (dx/rx)^2 + (dy/ry)^2 <= 1 at pixel centres, scaled to integers.
  const long long rx2 = 1LL * rx * rx, ry2 = 1LL * ry * ry;
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx)
      if (dx * dx * ry2 + dy * dy * rx2 <= rx2 * ry2 + (rx2 + ry2) / 4) mask.Set(cx + dx, cy + dy);
}

void AddPolygon(Mask& mask, const std::vector<Point>& corners) {
  if (corners.size() < 3) return;
  int top = kHeight, bottom = -1;
  for (const Point& c : corners) {
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
  std::vector<int> crossings;
  for (int y = std::max(0, top); y <= std::min(kHeight - 1, bottom); ++y) {
    // Crossings of the row's centre line (y + 1/2), in doubled units to stay integral.
    crossings.clear();
    // Doubled corners are even and the centre line is odd, so no corner ever lies on the line and
    // a closed outline crosses it an even number of times.
    const int cy2 = 2 * y + 1;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const Point a = corners[i], b = corners[(i + 1) % corners.size()];
      const int ay2 = 2 * a.y, by2 = 2 * b.y;
      // Edges wholly on one side are skipped, horizontal ones included, so `den` below is never
      // zero.
      if ((ay2 <= cy2) == (by2 <= cy2)) continue;
      // x at the crossing, times 2, rounded down.
      const long long num = 2LL * a.x * (by2 - ay2) + 2LL * (b.x - a.x) * (cy2 - ay2);
      const long long den = by2 - ay2;
      long long x2 = num / den;
      // Division truncates towards zero, so a negative inexact result steps down to be a true
      // floor: -7 / 2 becomes -4.
      if ((num % den != 0) && ((num < 0) != (den < 0))) --x2;
      crossings.push_back(static_cast<int>(x2));
    }
    std::sort(crossings.begin(), crossings.end());
    // Spans include their left end and exclude their right, so polygons sharing an edge neither
    // overlap nor leave a gap. Crossings 6 and 12 fill columns 3 to 5, unlike AddRect, which
    // includes its far corner.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
      for (int x = 0; x < kWidth; ++x)
        if (2 * x + 1 >= crossings[i] && 2 * x + 1 < crossings[i + 1]) mask.Set(x, y);
  }
}

void AddTriangle(Mask& mask, Point a, Point b, Point c) { AddPolygon(mask, {a, b, c}); }

void AddLine(Mask& mask, Point a, Point b, int width) {
  // Stepping along the longer axis leaves no gaps.
  const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  const int r = std::max(0, width / 2);
  for (int i = 0; i <= steps; ++i) {
    const int x = steps == 0 ? a.x : a.x + ((b.x - a.x) * i * 2 + steps) / (2 * steps);
    const int y = steps == 0 ? a.y : a.y + ((b.y - a.y) * i * 2 + steps) / (2 * steps);
    // AddEllipse ignores a zero radius, so thin lines set their pixels directly.
    if (r == 0) {
      mask.Set(x, y);
    } else {
      AddCircle(mask, x, y, r);
    }
  }
}

void PaintMask(Picture& p, const Mask& mask, const std::function<std::uint8_t(int x, int y)>& colourAt) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (mask.At(x, y)) Plot(p, x, y, colourAt(x, y));
}

// Level 100 is entry 1 with remainder 36, so 36 of the 64 tile positions take entry 2 and the rest
// entry 1. A whole level has remainder 0 and comes out flat.
std::uint8_t DitherSixtyFourths(int first, int count, int sixtyFourths, int x, int y) {
  const int top = (count - 1) * 64;
  const int level = std::clamp(sixtyFourths, 0, top);
  int whole = level / 64;
  if (level % 64 > Bayer8(x, y) && whole < count - 1) ++whole;
  return static_cast<std::uint8_t>(first + whole);
}

std::uint8_t GradientEntry(int x, int y, int y0, int y1, int first, int count, int topLevel, int bottomLevel) {
  // At least 1, so a box of a single row doesn't divide by zero.
  const int span = std::max(1, y1 - y0);
  const int level = topLevel * 64 + (bottomLevel - topLevel) * 64 * (y - y0) / span;
  return DitherSixtyFourths(first, count, level, x, y);
}

void VerticalGradient(Picture& p, int x0, int y0, int x1, int y1, int first, int count, int topLevel,
                      int bottomLevel) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      Plot(p, x, y, GradientEntry(x, y, y0, y1, first, count, topLevel, bottomLevel));
}

}  // namespace brush
