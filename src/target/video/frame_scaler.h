// Turns display frames into 4:3 images of one fixed size for video: nearest-neighbour to a
// whole multiple, then linear filtering to the output size, in integer arithmetic. Graphics
// frames stay indexed until the last step, so a frame costs little more than its output rows.
#pragma once

#include <cstdint>
#include <vector>

#include "target/scanout.h"

namespace target {

class FrameScaler {
 public:
  FrameScaler(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Writes width x height 0x00RRGGBB pixels.
  void Scale(const Frame& frame, std::vector<std::uint32_t>& out);

 private:
  struct Tap {
    int first, second;   // source lines (or columns)
    std::uint32_t weight;  // of the second, 0..256
  };
  static std::vector<Tap> Taps(int source, int output);

  int width_, height_;
  std::vector<Tap> graphicsRows_, graphicsColumns_, textRows_, textColumns_;
  std::vector<std::uint32_t> native_;
};

}  // namespace target
