// Which keys the window keeps for itself and its console: a table of keys with and without
// modifiers against where they go. Only what goes to the show ever reaches the virtual PC, so
// no front-end or console key can be read by the show at its key waits.
#ifdef XMAS93_HAVE_WINDOW
#include <gtest/gtest.h>

#include "target/frontends/window/key_routes.h"

namespace {

using target::KeyRoute;

TEST(KeyRoutes, FrontEndAndConsoleKeysNeverGoToTheShow) {
  struct Case {
    SDL_Scancode key;
    Uint16 mod;
    KeyRoute route;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_LALT, KeyRoute::kFullScreen},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT, KeyRoute::kFullScreen},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, KeyRoute::kScreenshot},
      {SDL_SCANCODE_F5, KMOD_LCTRL, KeyRoute::kScreenshot},
      {SDL_SCANCODE_F7, KMOD_RCTRL, KeyRoute::kRecording},
      {SDL_SCANCODE_F8, KMOD_LCTRL, KeyRoute::kMute},
      {SDL_SCANCODE_F9, KMOD_LCTRL, KeyRoute::kVolumeDown},
      {SDL_SCANCODE_F10, KMOD_RCTRL, KeyRoute::kVolumeUp},
      {SDL_SCANCODE_F1, KMOD_LCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_F2, KMOD_RCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_F3, KMOD_LCTRL | KMOD_LSHIFT, KeyRoute::kConsole},
      {SDL_SCANCODE_F4, KMOD_LCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_F6, KMOD_LCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_RIGHT, KMOD_LCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_PAGEUP, KMOD_LCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, KeyRoute::kConsole},
      {SDL_SCANCODE_HOME, KMOD_LCTRL, KeyRoute::kConsole},
      // The show's own: the same keys without Ctrl, with Alt too, and Ctrl with letters.
      {SDL_SCANCODE_F1, KMOD_NONE, KeyRoute::kShow},
      {SDL_SCANCODE_F3, KMOD_LSHIFT, KeyRoute::kShow},
      {SDL_SCANCODE_F2, KMOD_LCTRL | KMOD_LALT, KeyRoute::kShow},
      {SDL_SCANCODE_LEFT, KMOD_NONE, KeyRoute::kShow},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, KeyRoute::kShow},
      {SDL_SCANCODE_SPACE, KMOD_LCTRL, KeyRoute::kShow},
      {SDL_SCANCODE_C, KMOD_LCTRL, KeyRoute::kShow},
      {SDL_SCANCODE_RETURN, KMOD_NONE, KeyRoute::kShow},
      {SDL_SCANCODE_KP_PLUS, KMOD_NONE, KeyRoute::kShow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(target::RouteKeyDown(c.key, c.mod), c.route) << SDL_GetScancodeName(c.key) << " mod " << c.mod;
  // Every console key of the table is one the window sends to the console.
  for (const target::ConsoleKey& k : target::ConsoleKeys())
    EXPECT_EQ(target::RouteKeyDown(static_cast<SDL_Scancode>(k.usage), KMOD_LCTRL), KeyRoute::kConsole) << k.keys;
}

}  // namespace
#endif
