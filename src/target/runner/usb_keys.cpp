/*
 * Holds one constant table of keys and finds a row in it by USB usage number or by code name. Both
 * lookups scan from the top and return a pointer into the table itself, so the result stays valid
 * for the whole run, must not be freed, and is the same address whichever lookup found the key.
 * Usages and code names are unique here, but make codes are not: ScrollLock and Pause are both
 * 0x46 without the prefix, so a make code cannot be turned back into one row. There is no state to
 * set up and no order of calls to keep.
 */
#include "target/runner/usb_keys.h"

#include <iterator>

namespace target {
namespace {

using K = UsbKey::Kind;

// In usage order. The keypad's digits are the cursor keys' codes without the E0 prefix; Pause
// is listed by the code of its Ctrl form (Ctrl-Break), which is all the show can tell of it.
constexpr UsbKey kKeys[] = {
    {0x04, "KeyA", 0x1E, false, K::kTyping, 'a'},
    {0x05, "KeyB", 0x30, false, K::kTyping, 'b'},
    {0x06, "KeyC", 0x2E, false, K::kTyping, 'c'},
    {0x07, "KeyD", 0x20, false, K::kTyping, 'd'},
    {0x08, "KeyE", 0x12, false, K::kTyping, 'e'},
    {0x09, "KeyF", 0x21, false, K::kTyping, 'f'},
    {0x0A, "KeyG", 0x22, false, K::kTyping, 'g'},
    {0x0B, "KeyH", 0x23, false, K::kTyping, 'h'},
    {0x0C, "KeyI", 0x17, false, K::kTyping, 'i'},
    {0x0D, "KeyJ", 0x24, false, K::kTyping, 'j'},
    {0x0E, "KeyK", 0x25, false, K::kTyping, 'k'},
    {0x0F, "KeyL", 0x26, false, K::kTyping, 'l'},
    {0x10, "KeyM", 0x32, false, K::kTyping, 'm'},
    {0x11, "KeyN", 0x31, false, K::kTyping, 'n'},
    {0x12, "KeyO", 0x18, false, K::kTyping, 'o'},
    {0x13, "KeyP", 0x19, false, K::kTyping, 'p'},
    {0x14, "KeyQ", 0x10, false, K::kTyping, 'q'},
    {0x15, "KeyR", 0x13, false, K::kTyping, 'r'},
    {0x16, "KeyS", 0x1F, false, K::kTyping, 's'},
    {0x17, "KeyT", 0x14, false, K::kTyping, 't'},
    {0x18, "KeyU", 0x16, false, K::kTyping, 'u'},
    {0x19, "KeyV", 0x2F, false, K::kTyping, 'v'},
    {0x1A, "KeyW", 0x11, false, K::kTyping, 'w'},
    {0x1B, "KeyX", 0x2D, false, K::kTyping, 'x'},
    {0x1C, "KeyY", 0x15, false, K::kTyping, 'y'},
    {0x1D, "KeyZ", 0x2C, false, K::kTyping, 'z'},
    {0x1E, "Digit1", 0x02, false, K::kTyping, '1'},
    {0x1F, "Digit2", 0x03, false, K::kTyping, '2'},
    {0x20, "Digit3", 0x04, false, K::kTyping, '3'},
    {0x21, "Digit4", 0x05, false, K::kTyping, '4'},
    {0x22, "Digit5", 0x06, false, K::kTyping, '5'},
    {0x23, "Digit6", 0x07, false, K::kTyping, '6'},
    {0x24, "Digit7", 0x08, false, K::kTyping, '7'},
    {0x25, "Digit8", 0x09, false, K::kTyping, '8'},
    {0x26, "Digit9", 0x0A, false, K::kTyping, '9'},
    {0x27, "Digit0", 0x0B, false, K::kTyping, '0'},
    {0x28, "Enter", 0x1C, false, K::kNamed, '\r'},
    {0x29, "Escape", 0x01, false, K::kNamed, 27},
    {0x2A, "Backspace", 0x0E, false, K::kNamed, 8},
    {0x2B, "Tab", 0x0F, false, K::kNamed, '\t'},
    {0x2C, "Space", 0x39, false, K::kTyping, ' '},
    {0x2D, "Minus", 0x0C, false, K::kTyping, '-'},
    {0x2E, "Equal", 0x0D, false, K::kTyping, '='},
    {0x2F, "BracketLeft", 0x1A, false, K::kTyping, '['},
    {0x30, "BracketRight", 0x1B, false, K::kTyping, ']'},
    {0x31, "Backslash", 0x2B, false, K::kTyping, '\\'},
    {0x33, "Semicolon", 0x27, false, K::kTyping, ';'},
    {0x34, "Quote", 0x28, false, K::kTyping, '\''},
    {0x35, "Backquote", 0x29, false, K::kTyping, '`'},
    {0x36, "Comma", 0x33, false, K::kTyping, ','},
    {0x37, "Period", 0x34, false, K::kTyping, '.'},
    {0x38, "Slash", 0x35, false, K::kTyping, '/'},
    {0x39, "CapsLock", 0x3A, false, K::kModifier, 0},
    {0x3A, "F1", 0x3B, false, K::kNamed, 0},
    {0x3B, "F2", 0x3C, false, K::kNamed, 0},
    {0x3C, "F3", 0x3D, false, K::kNamed, 0},
    {0x3D, "F4", 0x3E, false, K::kNamed, 0},
    {0x3E, "F5", 0x3F, false, K::kNamed, 0},
    {0x3F, "F6", 0x40, false, K::kNamed, 0},
    {0x40, "F7", 0x41, false, K::kNamed, 0},
    {0x41, "F8", 0x42, false, K::kNamed, 0},
    {0x42, "F9", 0x43, false, K::kNamed, 0},
    {0x43, "F10", 0x44, false, K::kNamed, 0},
    {0x44, "F11", 0x57, false, K::kNamed, 0},
    {0x45, "F12", 0x58, false, K::kNamed, 0},
    {0x47, "ScrollLock", 0x46, false, K::kModifier, 0},
    {0x48, "Pause", 0x46, false, K::kModifier, 0},
    {0x49, "Insert", 0x52, true, K::kNamed, 0},
    {0x4A, "Home", 0x47, true, K::kNamed, 0},
    {0x4B, "PageUp", 0x49, true, K::kNamed, 0},
    {0x4C, "Delete", 0x53, true, K::kNamed, 0},
    {0x4D, "End", 0x4F, true, K::kNamed, 0},
    {0x4E, "PageDown", 0x51, true, K::kNamed, 0},
    {0x4F, "ArrowRight", 0x4D, true, K::kNamed, 0},
    {0x50, "ArrowLeft", 0x4B, true, K::kNamed, 0},
    {0x51, "ArrowDown", 0x50, true, K::kNamed, 0},
    {0x52, "ArrowUp", 0x48, true, K::kNamed, 0},
    {0x53, "NumLock", 0x45, false, K::kModifier, 0},
    {0x54, "NumpadDivide", 0x35, true, K::kKeypadOperator, '/'},
    {0x55, "NumpadMultiply", 0x37, false, K::kKeypadOperator, '*'},
    {0x56, "NumpadSubtract", 0x4A, false, K::kKeypadOperator, '-'},
    {0x57, "NumpadAdd", 0x4E, false, K::kKeypadOperator, '+'},
    {0x58, "NumpadEnter", 0x1C, true, K::kNamed, '\r'},
    {0x59, "Numpad1", 0x4F, false, K::kKeypadNumber, '1'},
    {0x5A, "Numpad2", 0x50, false, K::kKeypadNumber, '2'},
    {0x5B, "Numpad3", 0x51, false, K::kKeypadNumber, '3'},
    {0x5C, "Numpad4", 0x4B, false, K::kKeypadNumber, '4'},
    {0x5D, "Numpad5", 0x4C, false, K::kKeypadNumber, '5'},
    {0x5E, "Numpad6", 0x4D, false, K::kKeypadNumber, '6'},
    {0x5F, "Numpad7", 0x47, false, K::kKeypadNumber, '7'},
    {0x60, "Numpad8", 0x48, false, K::kKeypadNumber, '8'},
    {0x61, "Numpad9", 0x49, false, K::kKeypadNumber, '9'},
    {0x62, "Numpad0", 0x52, false, K::kKeypadNumber, '0'},
    {0x63, "NumpadDecimal", 0x53, false, K::kKeypadNumber, '.'},
    {0x64, "IntlBackslash", 0x56, false, K::kNamed, 0},
    {0x65, "ContextMenu", 0x5D, true, K::kNamed, 0},
    {0xE0, "ControlLeft", 0x1D, false, K::kModifier, 0},
    {0xE1, "ShiftLeft", 0x2A, false, K::kModifier, 0},
    {0xE2, "AltLeft", 0x38, false, K::kModifier, 0},
    {0xE3, "MetaLeft", 0x5B, true, K::kModifier, 0},
    {0xE4, "ControlRight", 0x1D, true, K::kModifier, 0},
    {0xE5, "ShiftRight", 0x36, false, K::kModifier, 0},
    {0xE6, "AltRight", 0x38, true, K::kModifier, 0},
    {0xE7, "MetaRight", 0x5C, true, K::kModifier, 0},
};

}  // namespace

// The rows are searched, not indexed, because the usages have gaps: 0x32 is absent, so Semicolon
// (0x33) is row 46 counting from 0, not 0x33 - 4 = 47, and after 0x65 the next usage is 0xE0. The
// full 16 bits are compared, so 0x104 finds nothing instead of passing for KeyA's 0x04.
const UsbKey* KeyOfUsage(std::uint16_t usage) {
  for (const UsbKey& key : kKeys)
    if (key.usage == usage) return &key;
  // A gap inside the range ends here too: usage 0x46 lies between F12 (0x45) and ScrollLock (0x47)
  // and has no row, although 0x46 is also ScrollLock's make code.
  return nullptr;
}

// The spelling must match exactly, case included: "keya" and an empty name both give nullptr. The
// row's make code means little without its prefix flag: "Enter" and "NumpadEnter" both give 0x1C,
// and only the second is extended. The caller's text is read during the call and not kept.
const UsbKey* KeyOfCode(std::string_view code) {
  // Whole names are compared, length included, so "F1" does not stop at F10 and "Numpad" matches
  // none of the keypad's rows.
  for (const UsbKey& key : kKeys)
    if (key.code == code) return &key;
  return nullptr;
}

}  // namespace target
