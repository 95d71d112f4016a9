// BIOS-style teletype on the 80x25 text screen: current attribute, cursor, CR/LF/BS/BEL,
// scrolling at the bottom. Each finished line is also handed to a mirror (headless stdout).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "target/vga.h"

namespace target {

class Console {
 public:
  explicit Console(Vga& vga) : vga_(vga) {}

  void Clear();  // blanks in the current attribute; cursor top left
  void SetForeground(std::uint8_t colour) { attribute_ = (attribute_ & 0x70) | (colour & 0x0F); }
  void Put(char ch);
  void Write(std::string_view text) {
    for (char ch : text) Put(ch);
  }
  // Back to the state of a fresh mode-3 screen: cursor top left (the attribute is kept).
  void Home() { row_ = column_ = 0; }

  std::uint8_t attribute() const { return attribute_; }
  int row() const { return row_; }
  int column() const { return column_; }
  // The text of one screen row without trailing blanks.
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

  Vga& vga_;
  std::uint8_t attribute_ = 0x07;  // light grey on black, blink bit clear
  int row_ = 0;
  int column_ = 0;
  std::string line_;
};

}  // namespace target
