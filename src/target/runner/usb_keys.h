// The PC keyboard's keys by USB HID usage (keyboard page): what SDL_Scancode numbers and what
// KeyboardEvent.code names, so the window and the page can share one table. Each key has its
// set-1 make code, whether it is sent with an E0 prefix, and what the US layout types with it.
#pragma once

#include <cstdint>
#include <string_view>

namespace target {

struct UsbKey {
  enum class Kind : std::uint8_t {
    kTyping,          // types `plain` on the US layout (the host's layout may type another)
    kModifier,        // Shift, Ctrl, Alt, the locks, the Windows keys, Pause: no keystroke
    kNamed,           // Enter, ESC, the function and cursor keys: `plain` its control character or 0
    kKeypadNumber,    // types its digit with NumLock on, else a cursor key
    kKeypadOperator,  // * - + / on the keypad: type their character
  };
  std::uint16_t usage;     // USB HID usage; SDL_Scancode has the same number
  std::string_view code;   // the KeyboardEvent.code of the key
  std::uint8_t makeCode;   // set 1, after the E0 prefix of an extended key
  bool extended;           // sent after an E0 prefix
  Kind kind;
  char plain;              // see Kind
};

// The key of a usage or of a KeyboardEvent.code; nullptr for keys the PC keyboard lacks.
const UsbKey* KeyOfUsage(std::uint16_t usage);
const UsbKey* KeyOfCode(std::string_view code);

}  // namespace target
