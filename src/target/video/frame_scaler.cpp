#include "target/video/frame_scaler.h"

#include <algorithm>

namespace target {

std::vector<FrameScaler::Tap> FrameScaler::Taps(int source, int output) {
  // Nearest-neighbour prescale by the largest whole factor that still fits, then linear.
  const int factor = std::max(1, output / source);
  const int pre = source * factor;
  std::vector<Tap> taps(static_cast<std::size_t>(output));
  for (int o = 0; o < output; ++o) {
    // Centre of output pixel o in prescaled coordinates, in 1/256ths.
    std::int64_t pos = ((2LL * o + 1) * pre * 256) / (2LL * output) - 128;
    pos = std::clamp<std::int64_t>(pos, 0, (pre - 1) * 256LL);
    const int p0 = static_cast<int>(pos >> 8);
    const int p1 = std::min(p0 + 1, pre - 1);
    const auto w = static_cast<std::uint32_t>(pos & 255);
    // Within one prescaled block both taps fall on the same source pixel: no blur inside it.
    taps[static_cast<std::size_t>(o)] = {p0 / factor, p1 / factor, (p0 / factor == p1 / factor) ? 0u : w};
  }
  return taps;
}

FrameScaler::FrameScaler(int width, int height)
    : width_(width),
      height_(height),
      graphicsRows_(Taps(kGraphicsHeight, height)),
      graphicsColumns_(Taps(kGraphicsWidth, width)),
      textRows_(Taps(400, height)),
      textColumns_(Taps(720, width)) {}

namespace {
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  if (w == 0 || a == b) return a;
  const std::uint32_t iw = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FF) * iw + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
  const std::uint32_t g = (((a & 0x00FF00) * iw + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
  return rb | g;
}
}  // namespace

void FrameScaler::Scale(const Frame& frame, std::vector<std::uint32_t>& out) {
  out.resize(static_cast<std::size_t>(width_) * height_);
  FrameToArgb(frame, native_);
  const bool graphics = frame.mode == VideoMode::kGraphics320x200;
  const int nativeWidth = NativeWidth(frame);
  const auto& rows = graphics ? graphicsRows_ : textRows_;
  const auto& columns = graphics ? graphicsColumns_ : textColumns_;
  std::vector<std::uint32_t> line(static_cast<std::size_t>(nativeWidth));
  for (int y = 0; y < height_; ++y) {
    const Tap& r = rows[static_cast<std::size_t>(y)];
    const std::uint32_t* a = &native_[static_cast<std::size_t>(r.first) * nativeWidth];
    const std::uint32_t* b = &native_[static_cast<std::size_t>(r.second) * nativeWidth];
    for (int x = 0; x < nativeWidth; ++x) line[static_cast<std::size_t>(x)] = Blend(a[x], b[x], r.weight);
    std::uint32_t* o = &out[static_cast<std::size_t>(y) * width_];
    for (int x = 0; x < width_; ++x) {
      const Tap& c = columns[static_cast<std::size_t>(x)];
      o[x] = Blend(line[static_cast<std::size_t>(c.first)], line[static_cast<std::size_t>(c.second)], c.weight) & 0xFFFFFF;
    }
  }
}

}  // namespace target
