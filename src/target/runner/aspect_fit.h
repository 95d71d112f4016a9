// Where the picture goes in the window: the largest 4:3 rectangle that fits, centred, and the
// whole-number prescale that the linear filter then scales from.
#pragma once

#include <algorithm>

namespace target {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The 4:3 area of an output of width x height pixels (black bars fill the rest).
constexpr PixelRect FitFourByThree(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  PixelRect r;
  if (width * 3 >= height * 4) {  // wider than 4:3: bars left and right
    r.height = height;
    r.width = height * 4 / 3;
  } else {
    r.width = width;
    r.height = width * 3 / 4;
  }
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

// The smallest whole factor that makes `native` pixels at least `shown` pixels, so the linear
// filter only ever scales down a little and blends just at the edges of the big pixels;
// capped so the prescaled image stays within `maxSize`.
constexpr int PrescaleFactor(int native, int shown, int maxSize) {
  if (native <= 0) return 1;
  const int wanted = std::max(1, (shown + native - 1) / native);
  return std::max(1, std::min(wanted, maxSize / native));
}

}  // namespace target
