// SDL's keyboard as the virtual PC's, through the translation the page uses too
// (key_translation.h): SDL_Scancode names the same USB HID usages as KeyboardEvent.code. The
// characters of printable keys come from SDL's text input, an event of its own after the key's
// (so the host's layout decides what a key types), and join the key's scan code.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "target/frontends/window/input_link.h"
#include "target/runner/key_translation.h"

namespace target {

// The set-1 make code of a key of the US layout; nothing for keys the PC keyboard lacks.
std::optional<std::uint8_t> SetOneMakeCode(SDL_Scancode scancode);

class SdlKeyTranslator {
 public:
  explicit SdlKeyTranslator(InputLink& input) : input_(input) {}

  void KeyDown(const SDL_KeyboardEvent& event);
  void KeyUp(const SDL_KeyboardEvent& event);
  void TextInput(const char* utf8, std::uint16_t modifiers);
  // The window lost the focus: every key held is released.
  void FocusLost();

 private:
  void Push(const KeyEvents& events);

  InputLink& input_;
  std::optional<std::uint8_t> awaitingText_;  // the printable key whose character is to come
};

}  // namespace target
