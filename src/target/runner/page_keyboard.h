// The page's keyboard: each browser key event (KeyboardEvent.code, down or up, a repeat, what
// the layout typed, the modifiers) decided once, here rather than in the page's script: the
// page's own keys, the console's, the browser's own (F11, F12, its Ctrl and Meta shortcuts) and
// the show's, with the machine's events for the show and whether the browser's default action
// is to be prevented.
#pragma once

#include <string_view>

#include "target/runner/key_translation.h"
#include "target/runner/key_router.h"

namespace target {

struct PageKey {
  std::string_view code;
  bool down = true;
  bool repeat = false;
  int typed = kTypedNothing;  // see kTypedNothing
  KeyModifiers modifiers;
  bool meta = false;          // the browser's shortcuts; never the machine's
};

struct PageKeyOutcome {
  KeyDecision decision;       // where it went (kBrowser also for keys nobody takes)
  KeyEvents show;      // the machine's keyboard events, for the show's keys
  bool preventDefault = false;
};

class PageKeyboard {
 public:
  // The page's console is there only while a run is live: before it, its keys are the page's
  // (the page's own keys work all the same) and, once the show has ended, the browser's again.
  PageKeyboard() { router_.SetConsoleAvailable(false); }

  PageKeyOutcome Handle(const PageKey& key);
  // The page lost the focus or was hidden.
  void ReleaseAll() { router_.ReleaseAll(); }
  void SetConsoleAvailable(bool available) { router_.SetConsoleAvailable(available); }

 private:
  KeyRouter router_{FrontEnd::kPage};
};

}  // namespace target
