/*
 * Sets pixels and palette entries of a 320 x 200 picture and works out dithered colours for
 * gradients. Coordinates are checked or clamped in the pixel functions, so shapes built on them
 * need no clipping of their own. Palette indices are not checked and must be valid.
 */
#include "makedata/art/brush_canvas.h"

#include <algorithm>
#include <cmath>

namespace brush {

void Plot(Picture& p, int x, int y, std::uint8_t colour) {
  if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) p.pixels[y * kWidth + x] = colour;
}

// Off-screen positions read the nearest edge pixel: (-5, 250) gives (0, 199).
std::uint8_t PixelAt(const Picture& p, int x, int y) {
  x = std::clamp(x, 0, kWidth - 1);
  y = std::clamp(y, 0, kHeight - 1);
  return p.pixels[y * kWidth + x];
}

void FillRect(Picture& p, int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Plot(p, x, y, colour);
}

void SetEntry(Picture& p, int index, Rgb c) {
  p.palette[3 * index] = static_cast<std::uint8_t>(std::clamp(c.r, 0, 63));
  p.palette[3 * index + 1] = static_cast<std::uint8_t>(std::clamp(c.g, 0, 63));
  p.palette[3 * index + 2] = static_cast<std::uint8_t>(std::clamp(c.b, 0, 63));
}

Rgb EntryOf(const Picture& p, int index) {
  return {p.palette[3 * index], p.palette[3 * index + 1], p.palette[3 * index + 2]};
}

void Ramp(Picture& p, int first, int last, Rgb from, Rgb to) {
  // At least 1, so a ramp of one entry does not divide by zero.
  const int span = std::max(1, last - first);
  for (int i = first; i <= last; ++i) {
    const int t = i - first;
    // Adding span / 2 rounds to nearest: 0 to 10 over four entries gives 0, 3, 7, 10.
    auto mix = [&](int a, int b) { return (a * (span - t) + b * t + span / 2) / span; };
    SetEntry(p, i, {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)});
  }
}

double DitherThreshold(int x, int y) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step keeps thresholds between 1/32 and 31/32, so a whole level is never dithered.
  return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

std::uint8_t DitheredEntry(int first, int count, double level, int x, int y) {
  level = std::clamp(level, 0.0, static_cast<double>(count - 1));
  int whole = static_cast<int>(std::floor(level));
  // At level 2.5, 8 of the 16 cells move up to entry 3.
  if (level - whole > DitherThreshold(x, y) && whole < count - 1) ++whole;
  return static_cast<std::uint8_t>(first + whole);
}

// A state of zero stays zero, so the seed must not be 0.
std::uint32_t Dice::Next() {
  // xorshift32: tiny, portable, and the same sequence on every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

}  // namespace brush
