// The US keyboard layout: which set-1 make code and keystroke a character or a named key gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "target/machine/keyboard.h"

namespace target {

struct KeyStroke {
  std::uint8_t makeCode;
  bool shift;            // Shift has to be held for it
  bool givesKeystroke;   // Shift, Ctrl and the like give none
  Keystroke keystroke;   // what reaches the BIOS buffer
};

// The key that types this character (printable ASCII, Enter '\r' or '\n', ESC, Backspace, Tab).
std::optional<KeyStroke> KeyForCharacter(char ch);
// Named keys: Esc Enter Space Backspace Tab F1..F12 Up Down Left Right Plus Minus, and
// single letters or digits. Case-insensitive.
std::optional<KeyStroke> KeyForName(std::string_view name);

}  // namespace target
