// A key of the PC keyboard going down or up as the machine's keyboard events, the same for every
// front end: the window names its keys by SDL_Scancode and the page by KeyboardEvent.code, both
// USB HID usages of the one table (usb_keys.h). What the host's layout typed with the key joins
// its scan code, so the layout decides the characters; Ctrl and Alt chords, which type nothing,
// and the named keys are made here from the US layout.
#pragma once

#include <cstdint>
#include <string_view>

#include "target/runner/key_event.h"
#include "target/runner/usb_keys.h"

namespace target {

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;  // AltGr comes as Ctrl+Alt in most browsers: it types, it is no chord
};

// What the host's layout typed with a key: one character (the browser's event.key when it is
// one UTF-16 unit), nothing (a named key such as "Enter" or "Shift"), or a character still to
// come (SDL hands typed text in as an event of its own, after the key's).
constexpr int kTypedNothing = -1;
constexpr int kTypedLater = -2;

// At most a press and the keystroke of its character.
struct KeyEvents {
  KeyEvent events[2];
  int count = 0;
};

// Whether Ctrl and the key are the machine's break (Ctrl-C, Ctrl-Break, Ctrl-ScrollLock).
bool BreaksWithCtrl(std::string_view code);

// The events of a key going down. With kTypedLater a key that types gives its press alone, and
// its character comes as a keystroke of the front end's when the text arrives.
KeyEvents KeyDownEvents(const UsbKey& key, int typed, KeyModifiers modifiers);
// The release of a key going up.
KeyEvents KeyUpEvents(const UsbKey& key);

// The same for a browser's KeyboardEvent.code: none for a key the PC keyboard lacks.
KeyEvents BrowserKeyDown(std::string_view code, int typed, KeyModifiers modifiers);
KeyEvents BrowserKeyUp(std::string_view code);

}  // namespace target
