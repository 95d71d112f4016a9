// Turns display frames into 4:3 video pictures of one fixed size, as Y, Cb and Cr planes
// (BT.601, studio range, 4:4:4): each frame is converted to YUV at its native size, then
// scaled plane by plane — nearest-neighbour to a whole multiple, then linear filtering to the
// output size — in integer arithmetic on bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "target/machine/scanout.h"

namespace target {

// BT.601 studio range: 8-bit R, G, B to Y, Cb, Cr.
void RgbToYuv(int r, int g, int b, std::uint8_t out[3]);

class FrameScaler {
 public:
  FrameScaler(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Writes three planes of width x height bytes: Y, then Cb, then Cr.
  void ScaleToYuv(const Frame& frame, std::vector<std::uint8_t>& planes);

 private:
  struct Tap {
    int first, second;      // source lines (or columns)
    std::uint32_t weight;   // of the second, 0..256
  };
  static std::vector<Tap> Taps(int source, int output);
  void ScalePlane(const std::uint8_t* source, int sourceWidth, const std::vector<Tap>& rows,
                  const std::vector<Tap>& columns, std::uint8_t* out);
  // Graphics at exactly twice the width: straight from palette indices to the output rows.
  void ScaleGraphicsDoubled(const Frame& frame, std::uint8_t* out);

  int width_, height_;
  std::vector<Tap> graphicsRows_, graphicsColumns_, textRows_, textColumns_;
  bool graphicsColumnsNearest_ = false;  // 320 -> 640: every column a plain copy
  bool graphicsColumnsDoubled_ = false;  // ... and output column x shows source column x / 2
  std::vector<std::uint32_t> native_;
  std::vector<std::uint8_t> nativePlanes_, line_;
};

}  // namespace target
