// The VGA card: graphics memory, the 256-entry DAC, text-mode memory and the two video modes
// the show uses. Timing lives in Retrace; this class is only state.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace target {

enum class VideoMode : std::uint8_t { kText80x25 = 3, kGraphics320x200 = 0x13 };

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kVisibleBytes = kGraphicsWidth * kGraphicsHeight;

using DacTable = std::array<std::uint8_t, 256 * 3>;  // red, green, blue per entry, 6 bits each
// Which DAC entries a stretch of time wrote (a level of any of their three components).
using DacWriteMask = std::bitset<256>;
// A text cell as in B800h memory: character in the low byte, attribute in the high byte.
using TextCells = std::array<std::uint16_t, kTextColumns * kTextRows>;

// The standard palettes the video BIOS loads on a mode set.
const DacTable& DefaultGraphicsPalette();
const DacTable& DefaultTextPalette();

class Vga {
 public:
  Vga();

  std::uint8_t* graphicsMemory() const { return graphics_; }  // 65536 bytes
  VideoMode mode() const { return mode_; }

  void SetMode(VideoMode mode);  // BIOS mode set: clears memory, loads the default palette

  // DAC ports: 3C8h takes the write index, 3C9h takes red, green, blue in turn.
  void WriteDacIndex(std::uint8_t index);
  void WriteDacData(std::uint8_t value);
  const DacTable& dac() const { return dac_; }
  void SetDacBlock(const DacTable& values) {
    dac_ = values;
    written_.set();
  }

  // The entries written since the last retrace began, and in the whole retrace period before
  // it: for viewers who watch the palette at work. Not a register of the card: the show never
  // sees it.
  const DacWriteMask& dacWrittenLastFrame() const { return writtenLastFrame_; }
  void StartFrameOfDacWrites() {
    writtenLastFrame_ = written_;
    written_.reset();
  }

  TextCells& textCells() { return text_; }
  const TextCells& textCells() const { return text_; }

 private:
  std::uint8_t* graphics_;
  VideoMode mode_ = VideoMode::kText80x25;
  DacTable dac_{};
  std::uint8_t dacIndex_ = 0;
  std::uint8_t dacComponent_ = 0;
  DacWriteMask written_, writtenLastFrame_;
  TextCells text_{};
};

}  // namespace target
