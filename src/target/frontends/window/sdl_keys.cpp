#include "target/frontends/window/sdl_keys.h"

#include "target/runner/usb_keys.h"
#include "target/runner/keymap.h"

namespace target {
namespace {

// SDL_Scancode numbers the USB HID usages.
const UsbKey* KeyOf(SDL_Scancode sc) { return KeyOfUsage(static_cast<std::uint16_t>(sc)); }

// The character a key of the main block types on the US layout without Shift, or 0.
char UsPlainCharacter(const UsbKey& key) { return key.kind == UsbKey::Kind::kTyping ? key.plain : 0; }

// Whether SDL's text input will bring this key's character.
bool TypesText(const UsbKey& key, std::uint16_t mod) {
  switch (key.kind) {
    case UsbKey::Kind::kTyping:
    case UsbKey::Kind::kKeypadOperator:
      return true;
    case UsbKey::Kind::kKeypadNumber:
      return (mod & KMOD_NUM) != 0;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::uint8_t> SetOneMakeCode(SDL_Scancode sc) {
  if (const UsbKey* key = KeyOf(sc)) return key->makeCode;
  return std::nullopt;
}

void SdlKeyTranslator::KeyDown(const SDL_KeyboardEvent& e) {
  const SDL_Scancode sc = e.keysym.scancode;
  const UsbKey* key = KeyOf(sc);
  if (!key) return;
  const std::uint8_t code = key->makeCode;
  const std::uint16_t mod = e.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  awaitingText_.reset();
  if (ctrl && (sc == SDL_SCANCODE_C || sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_SCROLLLOCK)) {
    const Keystroke k = sc == SDL_SCANCODE_C ? Keystroke{3, code} : Keystroke{0, 0};
    input_.Push({KeyEvent::Kind::kBreak, code, true, k});
    return;
  }
  if (key->kind == UsbKey::Kind::kModifier) {
    input_.Push({KeyEvent::Kind::kPress, code, false, {}});
    return;
  }
  if ((ctrl || alt) && UsPlainCharacter(*key) != 0) {
    // No text comes with Ctrl or Alt: Ctrl and a letter is its control character, the rest
    // give 0 and the scan code.
    const char ch = UsPlainCharacter(*key);
    const bool letter = ch >= 'a' && ch <= 'z';
    const Keystroke k = ctrl && letter ? Keystroke{static_cast<std::uint8_t>(ch & 0x1F), code} : Keystroke{0, code};
    input_.Push({KeyEvent::Kind::kPress, code, true, k});
    return;
  }
  if (!ctrl && !alt && TypesText(*key, mod)) {
    input_.Push({KeyEvent::Kind::kPress, code, false, {}});
    awaitingText_ = code;
    return;
  }
  if (sc == SDL_SCANCODE_KP_5) {  // without NumLock it types nothing
    input_.Push({KeyEvent::Kind::kPress, code, false, {}});
    return;
  }
  // Enter, ESC, Backspace and Tab have their control characters; the function and cursor keys
  // (and the keypad's digits without NumLock) give 0 and their scan code.
  const auto control = key->kind == UsbKey::Kind::kNamed ? static_cast<std::uint8_t>(key->plain) : std::uint8_t{0};
  input_.Push({KeyEvent::Kind::kPress, code, true, {control, code}});
}
void SdlKeyTranslator::KeyUp(const SDL_KeyboardEvent& e) {
  if (const auto code = SetOneMakeCode(e.keysym.scancode)) input_.Push({KeyEvent::Kind::kRelease, *code, false, {}});
}

void SdlKeyTranslator::TextInput(const char* utf8, std::uint16_t mod) {
  if (mod & (KMOD_CTRL | KMOD_LALT)) return;  // those keys made their keystrokes already
  for (const char* p = utf8; *p; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    if (ch < 0x20 || ch >= 0x7F) continue;  // the machine's keyboard types ASCII only
    std::uint8_t scanCode = 0;
    if (awaitingText_) {
      scanCode = *awaitingText_;
      awaitingText_.reset();
    } else if (const auto key = KeyForCharacter(static_cast<char>(ch))) {
      scanCode = key->makeCode;
    }
    input_.Push({KeyEvent::Kind::kKeystroke, 0, false, {ch, scanCode}});
  }
}

void SdlKeyTranslator::FocusLost() {
  awaitingText_.reset();
  input_.Push({KeyEvent::Kind::kReleaseAll, 0, false, {}});
}

}  // namespace target
