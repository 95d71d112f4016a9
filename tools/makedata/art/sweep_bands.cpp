#include "makedata/art/sweep_bands.h"

#include <algorithm>

namespace brush {

std::uint8_t SweepBand(int x, int y, int left, int right, int lean) {
  // Shift each row by up to `lean` pixels (top rows further right) so the bands slant.
  const int shifted = x + (lean * (kHeight - y)) / kHeight - lean / 2;
  const int width = std::max(1, right - left + 1);
  const int band = ((shifted - left) * 7) / width;
  return static_cast<std::uint8_t>(1 + std::clamp(band, 0, 6));
}

void PaintSweepBands(Picture& p, const Mask& mask, int left, int right, int lean) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (mask.At(x, y)) Plot(p, x, y, SweepBand(x, y, left, right, lean));
}

}  // namespace brush
