// A key event as a live front end hands it to the show runner (the window's main thread, the
// page): the five kinds a viewer's keyboard gives. Scripted input has its own (InputEvent).
#pragma once

#include <cstdint>

#include "target/machine/costs.h"
#include "target/machine/keyboard.h"

namespace target {

struct KeyEvent {
  // The numbers are the page's (it passes the kind as an integer).
  enum class Kind {
    kPress = 0,       // make code down; with a keystroke when givesKeystroke
    kRelease = 1,     // make code up
    kKeystroke = 2,   // a keystroke alone (typed text that follows its press)
    kBreak = 3,       // Ctrl-Break or Ctrl-C
    kReleaseAll = 4,  // the front end lost the focus
  };
  Kind kind;
  std::uint8_t makeCode = 0;
  bool givesKeystroke = false;
  Keystroke keystroke{0, 0};
};

// A key event as it reached the machine, at its emulated time: what a replay applies again.
struct TimedKeyEvent {
  Nanoseconds when;
  KeyEvent event;
};

void ApplyKeyEvent(const KeyEvent& event, Keyboard& keyboard);

}  // namespace target
