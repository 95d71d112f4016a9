// Scan-out: the frame the display takes at each retrace, and its conversion to RGB pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "target/machine/vga.h"

namespace target {

class Machine;

struct Frame {
  VideoMode mode = VideoMode::kText80x25;
  std::array<std::uint8_t, kVisibleBytes> pixels{};  // graphics mode
  TextCells text{};                                   // text mode
  DacTable dac{};
  DacWriteMask dacWritten;  // the entries written in the retrace period before this frame
  int cursorRow = 0, cursorColumn = 0;
  bool cursorOn = false;  // the blink phase at this frame
  std::uint64_t index = 0;  // retraces since power-on
};

// Copies the displayed state of the machine.
void TakeFrame(const Machine& machine, Frame& frame);

// Whether two frames show the same picture (a window need not present a repeat).
bool SameImage(const Frame& a, const Frame& b);

// Size of the frame's native image: 320x200 for graphics, 720x400 for text.
int NativeWidth(const Frame& frame);
int NativeHeight(const Frame& frame);
// The native image as 0xAARRGGBB pixels, row by row (size NativeWidth * NativeHeight).
void FrameToArgb(const Frame& frame, std::vector<std::uint32_t>& out);

// A 6-bit DAC level as 8 bits: (v * 255 + 31) / 63.
std::uint8_t DacTo8Bit(std::uint8_t level);

// Text colour (attribute nibble) to DAC entry through the attribute controller.
int TextColourToDacEntry(int colour);

}  // namespace target
