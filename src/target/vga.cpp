#include "target/vga.h"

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
  // 32..247: 24 hues around the colour wheel, at three saturations and three intensities.
  struct Level { int high, mid1, mid2, mid3, low; };
  static constexpr Level kLevels[9] = {
      {63, 16, 31, 47, 0},  {63, 39, 47, 55, 31}, {63, 45, 49, 54, 45},
      {28, 7, 14, 21, 0},   {28, 14, 17, 21, 14}, {28, 20, 22, 24, 20},
      {16, 4, 8, 12, 0},    {16, 8, 10, 12, 8},   {16, 11, 12, 13, 11}};
  int index = 32;
  for (const Level& lv : kLevels) {
    const int ramp[4] = {lv.low, lv.mid1, lv.mid2, lv.mid3};
    // Blue -> magenta -> red -> yellow -> green -> cyan -> blue, in steps of four.
    for (int k = 0; k < 4; ++k) set(index++, k == 0 ? lv.low : ramp[k], lv.low, lv.high);
    for (int k = 0; k < 4; ++k) set(index++, lv.high, lv.low, k == 0 ? lv.high : ramp[4 - k]);
    for (int k = 0; k < 4; ++k) set(index++, lv.high, k == 0 ? lv.low : ramp[k], lv.low);
    for (int k = 0; k < 4; ++k) set(index++, k == 0 ? lv.high : ramp[4 - k], lv.high, lv.low);
    for (int k = 0; k < 4; ++k) set(index++, lv.low, lv.high, k == 0 ? lv.low : ramp[k]);
    for (int k = 0; k < 4; ++k) set(index++, lv.low, k == 0 ? lv.high : ramp[4 - k], lv.high);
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
  dacIndex_ = 0;
  dacComponent_ = 0;
}

void Vga::WriteDacIndex(std::uint8_t index) {
  dacIndex_ = index;
  dacComponent_ = 0;
}

void Vga::WriteDacData(std::uint8_t value) {
  dac_[3 * dacIndex_ + dacComponent_] = value & 0x3F;
  if (++dacComponent_ == 3) {  // the DAC advances to the next entry after blue
    dacComponent_ = 0;
    ++dacIndex_;
  }
}

}  // namespace target
