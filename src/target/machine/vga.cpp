#include "target/machine/vga.h"

#include <algorithm>

#include "display/display.h"

// The show's FrameBuffer is the card's graphics memory at segment A000h.
std::uint8_t FrameBuffer[65536];

namespace target {
namespace {

DacTable MakeGraphicsPalette() {
  DacTable p{};
  auto set = [&p](int i, int r, int g, int b) {
    p[3 * i] = static_cast<std::uint8_t>(r);
    p[3 * i + 1] = static_cast<std::uint8_t>(g);
    p[3 * i + 2] = static_cast<std::uint8_t>(b);
  };
  // 0..15: the sixteen CGA colours.
  for (int i = 0; i < 16; ++i) {
    const int intensity = (i & 8) ? 21 : 0;
    int r = ((i & 4) ? 42 : 0) + intensity;
    int g = ((i & 2) ? 42 : 0) + intensity;
    const int b = ((i & 1) ? 42 : 0) + intensity;
    if (i == 6) g = 21;  // brown
    set(i, r, g, b);
  }
  // 16..31: a grey ramp.
  static constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
  // 32..247: nine blocks of 24 hues, three saturations at each of three intensities. Each
  // block walks the colour wheel blue -> magenta -> red -> yellow -> green -> cyan -> blue on
  // its own five levels, from the least of the three components to the greatest.
  static constexpr int kBlockLevels[9][5] = {
      {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  int index = 32;
  for (const auto& lv : kBlockLevels) {
    const int lo = lv[0], hi = lv[4];
    for (int k = 0; k < 4; ++k) set(index++, lv[k], lo, hi);      // blue, rising red
    for (int k = 0; k < 4; ++k) set(index++, hi, lo, lv[4 - k]);  // magenta, falling blue
    for (int k = 0; k < 4; ++k) set(index++, hi, lv[k], lo);      // red, rising green
    for (int k = 0; k < 4; ++k) set(index++, lv[4 - k], hi, lo);  // yellow, falling red
    for (int k = 0; k < 4; ++k) set(index++, lo, hi, lv[k]);      // green, rising blue
    for (int k = 0; k < 4; ++k) set(index++, lo, lv[4 - k], hi);  // cyan, falling green
  }
  // 248..255 stay black.
  return p;
}

DacTable MakeTextPalette() {
  // Entries 0..63 hold the 64 EGA colours (bits: 0 blue, 1 green, 2 red, 3 blue/3, 4 green/3,
  // 5 red/3); the attribute controller maps text colours 0..15 onto 0..5, 20, 7, 56..63.
  DacTable p{};
  for (int i = 0; i < 64; ++i) {
    const int r = ((i & 4) ? 42 : 0) + ((i & 32) ? 21 : 0);
    const int g = ((i & 2) ? 42 : 0) + ((i & 16) ? 21 : 0);
    const int b = ((i & 1) ? 42 : 0) + ((i & 8) ? 21 : 0);
    p[3 * i] = static_cast<std::uint8_t>(r);
    p[3 * i + 1] = static_cast<std::uint8_t>(g);
    p[3 * i + 2] = static_cast<std::uint8_t>(b);
  }
  return p;
}

}  // namespace

const DacTable& DefaultGraphicsPalette() {
  static const DacTable palette = MakeGraphicsPalette();
  return palette;
}

const DacTable& DefaultTextPalette() {
  static const DacTable palette = MakeTextPalette();
  return palette;
}

Vga::Vga() : graphics_(FrameBuffer) { SetMode(VideoMode::kText80x25); }

void Vga::SetMode(VideoMode mode) {
  mode_ = mode;
  std::fill_n(graphics_, 65536, 0);
  text_.fill(0x0720);
  dac_ = mode == VideoMode::kGraphics320x200 ? DefaultGraphicsPalette() : DefaultTextPalette();
  written_.set();
  dacIndex_ = 0;
  dacComponent_ = 0;
}

void Vga::WriteDacIndex(std::uint8_t index) {
  dacIndex_ = index;
  dacComponent_ = 0;
}

void Vga::WriteDacData(std::uint8_t value) {
  dac_[3 * dacIndex_ + dacComponent_] = value & 0x3F;
  written_.set(dacIndex_);
  if (++dacComponent_ == 3) {  // the DAC advances to the next entry after blue
    dacComponent_ = 0;
    ++dacIndex_;
  }
}

}  // namespace target
