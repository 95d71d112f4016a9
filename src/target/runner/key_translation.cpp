#include "target/runner/key_translation.h"

namespace target {
namespace {

KeyEvents One(KeyEvent event) {
  KeyEvents out;
  out.events[out.count++] = event;
  return out;
}

// The character a key of the main block types on the US layout without Shift, or 0.
char UsPlainCharacter(const UsbKey& key) { return key.kind == UsbKey::Kind::kTyping ? key.plain : 0; }

}  // namespace

bool BreaksWithCtrl(std::string_view code) { return code == "KeyC" || code == "Pause" || code == "ScrollLock"; }

KeyEvents KeyDownEvents(const UsbKey& key, int typed, KeyModifiers modifiers) {
  const std::uint8_t make = key.makeCode;
  const bool ctrl = modifiers.ctrl && !modifiers.altGraph, alt = modifiers.alt && !modifiers.altGraph;
  if (ctrl && BreaksWithCtrl(key.code)) {
    const Keystroke k = key.code == "KeyC" ? Keystroke{3, make} : Keystroke{0, 0};
    return One({KeyEvent::Kind::kBreak, make, true, k});
  }
  if (key.kind == UsbKey::Kind::kModifier) return One({KeyEvent::Kind::kPress, make, false, {}});
  if (const char plain = UsPlainCharacter(key); (ctrl || alt) && plain != 0) {
    // Nothing is typed with Ctrl or Alt: Ctrl and a letter is its control character, the rest
    // give 0 and the scan code.
    const bool letter = plain >= 'a' && plain <= 'z';
    const Keystroke k = ctrl && letter ? Keystroke{static_cast<std::uint8_t>(plain & 0x1F), make} : Keystroke{0, make};
    return One({KeyEvent::Kind::kPress, make, true, k});
  }
  if (typed != kTypedNothing) {  // the character the host's layout typed (or is to type)
    KeyEvents out = One({KeyEvent::Kind::kPress, make, false, {}});
    if (typed >= 0x20 && typed < 0x7F)  // the machine's keyboard types ASCII only
      out.events[out.count++] = {KeyEvent::Kind::kKeystroke, 0, false, {static_cast<std::uint8_t>(typed), make}};
    return out;
  }
  if (key.code == "Numpad5") return One({KeyEvent::Kind::kPress, make, false, {}});  // without NumLock it types nothing
  // Enter, ESC, Backspace and Tab have their control characters; the function and cursor keys
  // (and the keypad's digits without NumLock) give 0 and their scan code.
  const auto control = key.kind == UsbKey::Kind::kNamed ? static_cast<std::uint8_t>(key.plain) : std::uint8_t{0};
  return One({KeyEvent::Kind::kPress, make, true, {control, make}});
}

KeyEvents KeyUpEvents(const UsbKey& key) { return One({KeyEvent::Kind::kRelease, key.makeCode, false, {}}); }

KeyEvents BrowserKeyDown(std::string_view code, int typed, KeyModifiers modifiers) {
  if (const UsbKey* key = KeyOfCode(code)) return KeyDownEvents(*key, typed, modifiers);
  return {};
}

KeyEvents BrowserKeyUp(std::string_view code) {
  if (const UsbKey* key = KeyOfCode(code)) return KeyUpEvents(*key);
  return {};
}

}  // namespace target
