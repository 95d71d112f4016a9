// BIOS-style teletype: current attribute, cursor, CR/LF/BS/BEL, scrolling at the bottom. On
// the 80x25 text screen it writes character cells; in mode 13h it draws 8x8 glyphs on 40x25
// cells of the picture, as the video BIOS does, so a report written there is seen. Each
// finished line is also handed to a mirror (headless stdout).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "target/machine/vga.h"

namespace target {

class Console {
 public:
  explicit Console(Vga& vga) : vga_(vga) {}

  void Clear();  // the text screen: blanks in the current attribute; cursor top left
  void SetForeground(std::uint8_t colour) { attribute_ = (attribute_ & 0x70) | (colour & 0x0F); }
  void Put(char ch);
  void Write(std::string_view text) {
    for (char ch : text) Put(ch);
  }
  // Back to the state of a fresh mode-3 screen: cursor top left (the attribute is kept).
  void Home() { row_ = column_ = 0; }

  std::uint8_t attribute() const { return attribute_; }
  int columns() const;  // 80 on the text screen, 40 on the graphics screen
  int row() const { return row_; }
  int column() const { return column_; }
  // The text of one row of the text screen without trailing blanks.
  std::string RowText(int row) const;
  // Characters written since the last line end (what the mirror has not seen yet).
  const std::string& pendingLine() const { return line_; }
  void FlushMirror();
  void FlushMirrorIfPending() {
    if (!line_.empty()) FlushMirror();
  }

  std::function<void(std::string_view)> mirror;  // receives each finished line

 private:
  void LineFeed();
  void DrawGlyph(unsigned char ch);  // at the cursor, on the graphics screen

  Vga& vga_;
  std::uint8_t attribute_ = 0x07;  // light grey on black, blink bit clear
  int row_ = 0;
  int column_ = 0;
  std::string line_;
};

}  // namespace target
