// SDL's keyboard as the virtual PC's: set-1 make codes of the US layout, keystrokes as the
// BIOS stores them. Characters of printable keys come from SDL's text input (so the host's
// layout decides what a key types) and join the key's scan code; Ctrl and Alt combinations,
// which give no text, are made here from the US layout.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "target/frontends/window/input_link.h"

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
  InputLink& input_;
  std::optional<std::uint8_t> awaitingText_;  // the printable key whose character is to come
};

}  // namespace target
