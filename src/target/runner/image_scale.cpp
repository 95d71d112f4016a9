// The software scaler of shots and screenshots. Kept apart from the PNG writer so a build
// without libpng (the web page) scales its screenshots with the very same arithmetic.
#include <algorithm>

#include "target/runner/png_writer.h"

namespace target {

std::vector<std::uint32_t> ScaleImage(const std::vector<std::uint32_t>& src, int w, int h, int ow,
                                      int oh) {
  // Whole-number prescale so the filter only ever blends neighbouring source pixels at edges.
  const int fx = std::max(1, ow / w), fy = std::max(1, oh / h);
  const int pw = w * fx, ph = h * fy;
  std::vector<std::uint32_t> pre(static_cast<std::size_t>(pw) * ph);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) pre[static_cast<std::size_t>(y) * pw + x] = src[static_cast<std::size_t>(y / fy) * w + x / fx];
  if (pw == ow && ph == oh) return pre;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(ow) * oh);
  for (int y = 0; y < oh; ++y) {
    const double sy = std::clamp((y + 0.5) * ph / oh - 0.5, 0.0, ph - 1.0);
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, ph - 1);
    const double wy = sy - y0;
    for (int x = 0; x < ow; ++x) {
      const double sx = std::clamp((x + 0.5) * pw / ow - 0.5, 0.0, pw - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, pw - 1);
      const double wx = sx - x0;
      std::uint32_t result = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        auto c = [&](int xx, int yy) { return double((pre[static_cast<std::size_t>(yy) * pw + xx] >> shift) & 255); };
        const double v = (c(x0, y0) * (1 - wx) + c(x1, y0) * wx) * (1 - wy) +
                         (c(x0, y1) * (1 - wx) + c(x1, y1) * wx) * wy;
        result |= static_cast<std::uint32_t>(v + 0.5) << shift;
      }
      out[static_cast<std::size_t>(y) * ow + x] = result;
    }
  }
  return out;
}

}  // namespace target
