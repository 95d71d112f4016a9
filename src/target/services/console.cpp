#include "target/services/console.h"

#include <algorithm>

namespace target {

extern const std::uint8_t kCp437Font8x8[256 * 8];

namespace {
constexpr int kGlyphSize = 8;  // the BIOS's 8x8 font in the 200-line graphics modes
constexpr int kGraphicsColumns = kGraphicsWidth / kGlyphSize;
constexpr int kGlyphRowBytes = kGraphicsWidth * kGlyphSize;  // one text row of the picture

bool OnGraphicsScreen(const Vga& vga) { return vga.mode() == VideoMode::kGraphics320x200; }
}  // namespace

int Console::columns() const { return OnGraphicsScreen(vga_) ? kGraphicsColumns : kTextColumns; }

void Console::Clear() {
  vga_.textCells().fill(static_cast<std::uint16_t>((attribute_ << 8) | ' '));
  row_ = column_ = 0;
}

void Console::LineFeed() {
  if (row_ < kTextRows - 1) {
    ++row_;
    return;
  }
  if (OnGraphicsScreen(vga_)) {  // the picture moves up one text row; the new row is black
    std::uint8_t* memory = vga_.graphicsMemory();
    std::copy(memory + kGlyphRowBytes, memory + kVisibleBytes, memory);
    std::fill(memory + kVisibleBytes - kGlyphRowBytes, memory + kVisibleBytes, 0);
    return;
  }
  auto& cells = vga_.textCells();
  std::copy(cells.begin() + kTextColumns, cells.end(), cells.begin());
  std::fill(cells.end() - kTextColumns, cells.end(),
            static_cast<std::uint16_t>((attribute_ << 8) | ' '));
}

void Console::Put(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  switch (c) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      LineFeed();
      FlushMirror();
      return;
    case '\b':
      if (column_ > 0) --column_;
      if (!line_.empty()) line_.pop_back();
      return;
    case 7:  // bell
      return;
    default:
      break;
  }
  if (OnGraphicsScreen(vga_))
    DrawGlyph(c);
  else
    vga_.textCells()[row_ * kTextColumns + column_] = static_cast<std::uint16_t>((attribute_ << 8) | c);
  line_ += ch;
  if (++column_ == columns()) {
    column_ = 0;
    LineFeed();
  }
}

void Console::DrawGlyph(unsigned char ch) {
  // In the 256-colour mode the foreground is a palette entry of its own: text colour 7 shows
  // entry 7, whatever the picture made of it; the cell's other pixels become 0.
  const auto colour = static_cast<std::uint8_t>(attribute_ & 0x0F);
  std::uint8_t* cell = vga_.graphicsMemory() + row_ * kGlyphRowBytes + column_ * kGlyphSize;
  for (int y = 0; y < kGlyphSize; ++y) {
    const std::uint8_t bits = kCp437Font8x8[ch * kGlyphSize + y];
    for (int x = 0; x < kGlyphSize; ++x) cell[y * kGraphicsWidth + x] = (bits & (0x80 >> x)) ? colour : 0;
  }
}

void Console::FlushMirror() {
  if (mirror) mirror(line_);
  line_.clear();
}

std::string Console::RowText(int row) const {
  std::string text;
  for (int col = 0; col < kTextColumns; ++col)
    text += static_cast<char>(vga_.textCells()[row * kTextColumns + col] & 0xFF);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace target
