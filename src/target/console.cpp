/*
 * Writes characters into the VGA text cells at a cursor, attribute in the high byte and character
 * in the low one, while line_ gathers the same characters for the mirror. A '\n' moves down, or
 * scrolls on the last row, and hands line_ over.
 */
#include "target/console.h"

#include <algorithm>

namespace target {

void Console::Clear() {
  vga_.textCells().fill(static_cast<std::uint16_t>((attribute_ << 8) | ' '));
  row_ = column_ = 0;
}

void Console::LineFeed() {
  if (row_ < kTextRows - 1) {
    ++row_;
    return;
  }
  auto& cells = vga_.textCells();
  // The ranges overlap, which std::copy allows since the destination starts before the source.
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
      // The column stays: only '\r' or a wrap takes it back to 0.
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
  vga_.textCells()[row_ * kTextColumns + column_] = static_cast<std::uint16_t>((attribute_ << 8) | c);
  line_ += ch;
  // A wrap leaves line_ alone, so the mirror gets a long line whole.
  if (++column_ == kTextColumns) {
    column_ = 0;
    LineFeed();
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
