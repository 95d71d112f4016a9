// A host-drawn layer over the picture: 0xAARRGGBB pixels of the output's size, drawn in
// rectangles, then blended onto the picture (RGB here; the video blends onto its YUV) only where
// something was drawn. Drawing replaces pixels: a panel's ground first, then opaque text and
// marks on it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace target {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A layer pixel is transparent (alpha 0), opaque (alpha 255), or the ground: the picture
// beneath at a quarter of its brightness (any other alpha; its colour does not count). One
// kind of translucency keeps the blend a shift and a mask a pixel.
inline constexpr std::uint32_t kOverlayGround = 0x80000000u;

// A pixel of the picture beneath a ground.
inline std::uint32_t DimmedBeneathGround(std::uint32_t argb) { return 0xFF000000u | ((argb >> 2) & 0x3F3F3Fu); }

class OverlayLayer {
 public:
  OverlayLayer(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  // Forgets the last drawing: what was drawn becomes transparent again.
  void Clear();
  // A rectangle of one colour (clipped to the layer); counts as drawn for blending. Rectangles
  // that overlap without one holding the other are blended twice where they meet: draw a
  // panel's ground first and its contents inside it.
  void Fill(Rect r, std::uint32_t argb);
  // Text in the 8x8 CP437 font, each pixel `scale` squared; the ground is left as it is.
  // Text belongs on a filled ground: only filled rectangles are blended. Returns the x after
  // the last character.
  int Text(int x, int y, std::string_view text, std::uint32_t argb, int scale);

  // Blends the drawing onto an opaque 0xAARRGGBB picture of the layer's size, `stride` pixels
  // a row (0: the layer's width).
  void BlendOnto(std::uint32_t* picture, int stride = 0) const;
  // What was drawn, clipped to the layer: the only places a blend has to look.
  const std::vector<Rect>& drawn() const { return drawn_; }

 private:
  void Put(int x, int y, std::uint32_t argb) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<std::size_t>(y) * width_ + x] = argb;
  }
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
  std::vector<Rect> drawn_;  // clipped; blending and clearing look only here
};

}  // namespace target
