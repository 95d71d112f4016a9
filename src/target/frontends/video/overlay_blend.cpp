#include "target/frontends/video/overlay_blend.h"

#include <array>

#include "target/frontends/video/frame_scaler.h"

namespace target {
namespace {

// A ground in YUV: the luma's distance above black and the chroma's from grey at a quarter, as
// the RGB ground quarters each component.
struct GroundTables {
  std::array<std::uint8_t, 256> luma{}, chroma{};
  GroundTables() {
    for (int v = 0; v < 256; ++v) {
      luma[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v <= 16 ? v : 16 + (v - 16) / 4);
      chroma[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(128 + (v - 128) / 4);
    }
  }
};

}  // namespace

void BlendOntoYuv(const OverlayLayer& layer, std::uint8_t* planes) {
  static const GroundTables ground;
  const std::size_t plane = static_cast<std::size_t>(layer.width()) * layer.height();
  // Text and cells are a few colours: each run of one is converted once.
  std::uint32_t converted = 0;
  std::uint8_t yuv[3];
  RgbToYuv(0, 0, 0, yuv);
  for (const Rect& r : layer.drawn())
    for (int y = r.y; y < r.y + r.height; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * layer.width();
      for (int x = r.x; x < r.x + r.width; ++x) {
        const std::uint32_t over = layer.pixel(x, y);
        const std::uint32_t alpha = over >> 24;
        if (alpha == 0) continue;
        std::uint8_t* at = planes + row + x;
        if (alpha != 255) {
          at[0] = ground.luma[at[0]], at[plane] = ground.chroma[at[plane]], at[2 * plane] = ground.chroma[at[2 * plane]];
          continue;
        }
        if ((over & 0xFFFFFF) != converted) {
          converted = over & 0xFFFFFF;
          RgbToYuv(static_cast<int>(over >> 16 & 0xFF), static_cast<int>(over >> 8 & 0xFF),
                   static_cast<int>(over & 0xFF), yuv);
        }
        at[0] = yuv[0], at[plane] = yuv[1], at[2 * plane] = yuv[2];
      }
    }
}

}  // namespace target
