/*
 * Turns each kind of key event into the matching call on the emulated keyboard, passing only the
 * fields that kind uses; a value outside the listed kinds does nothing, as there is no default.
 */
#include "target/runner/key_event.h"

namespace target {

void ApplyKeyEvent(const KeyEvent& e, Keyboard& keyboard) {
  switch (e.kind) {
    case KeyEvent::Kind::kPress:
      keyboard.Press(e.makeCode, e.givesKeystroke, e.keystroke);
      break;
    case KeyEvent::Kind::kRelease:
      keyboard.Release(e.makeCode);
      break;
    case KeyEvent::Kind::kKeystroke:
      keyboard.AddKeystroke(e.keystroke);
      break;
    case KeyEvent::Kind::kBreak:
      keyboard.RequestBreak(e.makeCode, e.keystroke);
      break;
    case KeyEvent::Kind::kReleaseAll:
      keyboard.ReleaseAll();
      break;
  }
}

}  // namespace target
