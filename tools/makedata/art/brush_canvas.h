// Small drawing tools for pictures painted in code: pixels, shapes, palette ramps and the
// ordered dither that lets a 256-colour picture show smooth gradients.
#pragma once

#include <cstdint>
#include <vector>

#include "makedata/pictures/picture.h"

namespace brush {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Rgb {
  int r = 0, g = 0, b = 0;  // 0..63 each
};

// A yes/no coverage of the screen, for shapes that are shaded after they are drawn.
struct Mask {
  std::vector<std::uint8_t> on = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight && on[y * kWidth + x] != 0;
  }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) on[y * kWidth + x] = 1;
  }
};

// Writes a pixel; anything off the screen is dropped so shapes may overhang the edges.
void Plot(Picture& p, int x, int y, std::uint8_t colour);
std::uint8_t PixelAt(const Picture& p, int x, int y);
void FillRect(Picture& p, int x0, int y0, int x1, int y1, std::uint8_t colour);  // inclusive corners

void SetEntry(Picture& p, int index, Rgb c);
Rgb EntryOf(const Picture& p, int index);
// Entries first..last (inclusive) run evenly from `from` to `to`.
void Ramp(Picture& p, int first, int last, Rgb from, Rgb to);

// 4x4 ordered dither: the threshold (0..1) that a fractional level must pass at (x, y).
double DitherThreshold(int x, int y);
// A continuous level over a ramp of `count` entries starting at `first`, dithered at (x, y).
std::uint8_t DitheredEntry(int first, int count, double level, int x, int y);

// Deterministic pseudo-random numbers so every run paints the same picture.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next();
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

}  // namespace brush
