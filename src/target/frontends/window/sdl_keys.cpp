/*
 * Turns SDL's key and text events into the virtual PC's key events and pushes them into the
 * InputLink. A key that types needs two SDL events: KeyDown remembers its make code, and TextInput
 * joins the character to that code as a keystroke. Losing the focus drops the remembered code.
 */
#include "target/frontends/window/sdl_keys.h"

#include "target/runner/key_translation.h"
#include "target/runner/keymap.h"
#include "target/runner/usb_keys.h"

namespace target {
namespace {

// SDL_Scancode numbers the USB HID usages.
const UsbKey* KeyOf(SDL_Scancode sc) { return KeyOfUsage(static_cast<std::uint16_t>(sc)); }

// Whether SDL's text input will bring this key's character.
bool TypesText(const UsbKey& key, std::uint16_t mod) {
  switch (key.kind) {
    case UsbKey::Kind::kTyping:
    case UsbKey::Kind::kKeypadOperator:
      return true;
    case UsbKey::Kind::kKeypadNumber:
      // Without Num Lock these keys navigate and bring no text.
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

void SdlKeyTranslator::Push(const KeyEvents& events) {
  for (int i = 0; i < events.count; ++i) input_.Push(events.events[i]);
}

void SdlKeyTranslator::KeyDown(const SDL_KeyboardEvent& e) {
  const UsbKey* key = KeyOf(e.keysym.scancode);
  if (!key) return;
  // A code whose text never came must not be paired with a later key's character.
  awaitingText_.reset();
  const std::uint16_t mod = e.keysym.mod;
  const KeyModifiers modifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, false};
  // A key that types brings its character as SDL's text input, after this event.
  const bool textFollows = !modifiers.ctrl && !modifiers.alt && TypesText(*key, mod);
  const KeyEvents events = KeyDownEvents(*key, textFollows ? kTypedLater : kTypedNothing, modifiers);
  Push(events);
  if (textFollows) awaitingText_ = key->makeCode;
}

void SdlKeyTranslator::KeyUp(const SDL_KeyboardEvent& e) {
  if (const UsbKey* key = KeyOf(e.keysym.scancode)) Push(KeyUpEvents(*key));
}

void SdlKeyTranslator::TextInput(const char* utf8, std::uint16_t mod) {
  // Right Alt passes, being AltGr on many layouts. KeyDown treats it as Alt and leaves no code
  // waiting, so the character is looked up below.
  if (mod & (KMOD_CTRL | KMOD_LALT)) return;  // those keys made their keystrokes already
  for (const char* p = utf8; *p; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    // This drops each byte of a multi-byte UTF-8 character too, as those are all 0x80 or above.
    if (ch < 0x20 || ch >= 0x7F) continue;  // the machine's keyboard types ASCII only
    std::uint8_t scanCode = 0;
    // Only the first ASCII character gets the remembered code; later ones are looked up, and keep
    // scan code 0 if no key is found.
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
