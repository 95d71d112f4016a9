/*
 * Panels and text are painted into an ARGB buffer, then laid over a picture. Fill paints a
 * rectangle and records its clipped extent in drawn_; Clear and BlendOnto visit only those
 * extents. Text records nothing, so whatever it puts outside a filled rectangle is neither blended
 * nor erased.
 */
#include "target/runner/console/overlay_layer.h"

#include <algorithm>


namespace target {

extern const std::uint8_t kCp437Font8x8[256 * 8];

namespace {

constexpr int kGlyphSize = 8;

}  // namespace

OverlayLayer::OverlayLayer(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0) {}

void OverlayLayer::Clear() {
  // Fill clipped these extents before recording them, so the rows are indexed without bounds
  // checks.
  for (const Rect& r : drawn_)
    for (int y = r.y; y < r.y + r.height; ++y)
      std::fill_n(&pixels_[static_cast<std::size_t>(y) * width_ + r.x], r.width, 0u);
  drawn_.clear();
}

void OverlayLayer::Fill(Rect r, std::uint32_t argb) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, width_), y1 = std::min(r.y + r.height, height_);
  // Nothing is left of a rectangle that lies outside or has no positive size, and it must not
  // enter drawn_.
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) std::fill_n(&pixels_[static_cast<std::size_t>(y) * width_ + x0], x1 - x0, argb);
  // Only what no earlier rectangle holds: a pixel is blended once, and a panel's contents
  // keep the list at a few panels.
  const auto holds = [&](const Rect& d) { return d.x <= x0 && d.y <= y0 && x1 <= d.x + d.width && y1 <= d.y + d.height; };
  if (std::none_of(drawn_.begin(), drawn_.end(), holds)) drawn_.push_back({x0, y0, x1 - x0, y1 - y0});
}

int OverlayLayer::Text(int x, int y, std::string_view text, std::uint32_t argb, int scale) {
  for (const char ch : text) {
    // The cast keeps codes above 127 from becoming negative indexes where char is signed. Code 65
    // starts at byte 520, one byte a row, the top bit leftmost.
    const std::uint8_t* glyph = &kCp437Font8x8[static_cast<unsigned char>(ch) * kGlyphSize];
    for (int gy = 0; gy < kGlyphSize; ++gy)
      for (int gx = 0; gx < kGlyphSize; ++gx)
        if (glyph[gy] & (0x80 >> gx))
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) Put(x + gx * scale + sx, y + gy * scale + sy, argb);
    // Every character advances, drawn or not; a newline gets no special treatment.
    x += kGlyphSize * scale;
  }
  return x;
}

void OverlayLayer::BlendOnto(std::uint32_t* picture, int stride) const {
  if (stride == 0) stride = width_;
  for (const Rect& r : drawn_)
    for (int y = r.y; y < r.y + r.height; ++y) {
      const std::uint32_t* over = &pixels_[static_cast<std::size_t>(y) * width_ + r.x];
      std::uint32_t* under = picture + static_cast<std::size_t>(y) * stride + r.x;
      for (int x = 0; x < r.width; ++x) {
        const std::uint32_t alpha = over[x] >> 24;
        if (alpha == 255)
          under[x] = over[x];
        else if (alpha != 0)
          under[x] = DimmedBeneathGround(under[x]);
      }
    }
}

}  // namespace target
