// A browser's key events (KeyboardEvent.code and what the page's layout typed) as the machine's
// keyboard events, through the one table of the PC keyboard's keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "target/runner/key_event.h"

namespace target {

struct BrowserModifiers {
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;  // AltGr comes as Ctrl+Alt in most browsers: it types, it is no chord
};

// What the page's layout typed with a key: event.key when it is one UTF-16 unit, else none (a
// named key such as "Enter" or "Shift").
constexpr int kTypedNothing = -1;

// At most a press and the keystroke of its character.
struct BrowserKeyEvents {
  KeyEvent events[2];
  int count = 0;
};

// Whether Ctrl and the key are the machine's break (Ctrl-C, Ctrl-Break, Ctrl-ScrollLock).
bool BreaksWithCtrl(std::string_view code);

// The events of a key going down; none for a key the PC keyboard lacks.
BrowserKeyEvents BrowserKeyDown(std::string_view code, int typed, BrowserModifiers modifiers);
// The release of a key going up; none for a key the PC keyboard lacks.
BrowserKeyEvents BrowserKeyUp(std::string_view code);

}  // namespace target
