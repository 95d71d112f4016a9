// The page's keyboard: for each browser key event, what the machine gets, what the page does
// itself, and whether the browser's default action is prevented (so the show's keys never
// scroll the page while the browser's own shortcuts, F11 and F12 stay the browser's).
#include <gtest/gtest.h>

#include <string>

#include "target/runner/page_keyboard.h"

namespace {

using target::KeyModifiers;
using target::KeyEvent;
using target::KeyRoute;
using target::kTypedNothing;
using target::PageKey;
using target::PageKeyboard;

constexpr KeyModifiers kNone{}, kCtrl{true, false, false}, kAlt{false, true, false}, kAltGr{true, true, true};
constexpr int kNoEvent = -1;

TEST(PageKeyboard, EachKeyGoesOnceWhereItBelongs) {
  const struct {
    PageKey key;
    KeyRoute route;
    bool preventDefault;
    int firstEvent;  // the kind of the machine's first event, or kNoEvent
    bool console = true;  // whether a run's console is there
  } kCases[] = {
      {{"Space", true, false, ' ', kNone}, KeyRoute::kShow, true, 0},
      {{"ArrowDown", true, false, kTypedNothing, kNone}, KeyRoute::kShow, true, 0},
      {{"Tab", true, false, kTypedNothing, kNone}, KeyRoute::kShow, true, 0},
      {{"Slash", true, false, '/', kNone}, KeyRoute::kShow, true, 0},
      {{"F1", true, false, kTypedNothing, kNone}, KeyRoute::kShow, true, 0},
      {{"F9", true, false, kTypedNothing, kCtrl}, KeyRoute::kShow, false, 0},  // the show's, the browser's default kept
      {{"KeyC", true, false, 'c', kCtrl}, KeyRoute::kShow, true, 3},           // the machine's break
      {{"Pause", true, false, kTypedNothing, kCtrl}, KeyRoute::kShow, true, 3},
      {{"KeyQ", true, false, '@', kAltGr}, KeyRoute::kShow, true, 0},         // AltGr types: no shortcut
      {{"KeyW", true, false, 'w', kCtrl}, KeyRoute::kShow, false, 0},         // the browser's shortcut
      {{"KeyR", true, false, 'r', kNone, true}, KeyRoute::kShow, false, 0},   // with Meta
      {{"KeyW", false, false, kTypedNothing, kCtrl}, KeyRoute::kShow, false, 1},
      {{"Space", false, false, kTypedNothing, kNone}, KeyRoute::kShow, true, 1},
      {{"F11", true, false, kTypedNothing, kNone}, KeyRoute::kBrowser, false, kNoEvent},
      {{"F12", false, false, kTypedNothing, kNone}, KeyRoute::kBrowser, false, kNoEvent},
      {{"Lang1", true, false, kTypedNothing, kNone}, KeyRoute::kBrowser, false, kNoEvent},  // no key of the PC's
      {{"", true, false, kTypedNothing, kNone}, KeyRoute::kBrowser, false, kNoEvent},
      {{"PrintScreen", true, false, kTypedNothing, kNone}, KeyRoute::kScreenshot, true, kNoEvent},
      {{"F5", true, false, kTypedNothing, kCtrl}, KeyRoute::kScreenshot, true, kNoEvent},
      {{"F7", true, false, kTypedNothing, kCtrl}, KeyRoute::kRecording, true, kNoEvent},
      {{"F8", true, false, kTypedNothing, kCtrl}, KeyRoute::kMute, true, kNoEvent},
      {{"Enter", true, false, kTypedNothing, kAlt}, KeyRoute::kFullScreen, true, kNoEvent},
      {{"F2", true, false, kTypedNothing, kCtrl}, KeyRoute::kConsole, true, kNoEvent},
      {{"ArrowLeft", true, true, kTypedNothing, kCtrl}, KeyRoute::kConsole, true, kNoEvent},
      // No run, or the show over: the console's keys are the browser's again, the page's still its own.
      {{"F2", true, false, kTypedNothing, kCtrl}, KeyRoute::kShow, false, 0, false},
      {{"ArrowRight", true, false, kTypedNothing, kCtrl}, KeyRoute::kShow, false, 0, false},
      {{"F2", false, false, kTypedNothing, kCtrl}, KeyRoute::kShow, false, 1, false},
      {{"F5", true, false, kTypedNothing, kCtrl}, KeyRoute::kScreenshot, true, kNoEvent, false},
      {{"Enter", true, false, kTypedNothing, kAlt}, KeyRoute::kFullScreen, true, kNoEvent, false},
      {{"PrintScreen", true, false, kTypedNothing, kNone}, KeyRoute::kScreenshot, true, kNoEvent, false},
  };
  for (const auto& c : kCases) {
    PageKeyboard keyboard;
    keyboard.SetConsoleAvailable(c.console);
    const auto out = keyboard.Handle(c.key);
    const std::string what = std::string(c.key.code) + (c.key.down ? " down" : " up");
    EXPECT_EQ(out.decision.route, c.route) << what;
    EXPECT_EQ(out.preventDefault, c.preventDefault) << what;
    EXPECT_EQ(out.show.count > 0 ? static_cast<int>(out.show.events[0].kind) : kNoEvent, c.firstEvent) << what;
  }
}

// A console key's release is kept from the show and the browser alike; a show key's release
// after the console opened is the show's.
TEST(PageKeyboard, ReleasesFollowTheirPresses) {
  PageKeyboard keyboard;
  keyboard.SetConsoleAvailable(true);
  EXPECT_EQ(keyboard.Handle({"Space", true, false, ' ', kNone}).show.count, 2);  // its press and its character
  const auto console = keyboard.Handle({"F2", true, false, kTypedNothing, kCtrl});
  EXPECT_EQ(console.decision.console, target::ConsoleAction::kToggleConsole);
  const auto consoleUp = keyboard.Handle({"F2", false, false, kTypedNothing, kNone});
  EXPECT_EQ(consoleUp.show.count, 0);
  EXPECT_TRUE(consoleUp.preventDefault);
  const auto showUp = keyboard.Handle({"Space", false, false, kTypedNothing, kCtrl});
  ASSERT_EQ(showUp.show.count, 1);
  EXPECT_EQ(showUp.show.events[0].kind, KeyEvent::Kind::kRelease);
  EXPECT_EQ(showUp.show.events[0].makeCode, 0x39);
  // The screenshot's F5 comes up without the show seeing it either, and takes no second one.
  EXPECT_TRUE(keyboard.Handle({"F5", true, false, kTypedNothing, kCtrl}).decision.act);
  const auto screenshotUp = keyboard.Handle({"F5", false, false, kTypedNothing, kNone});
  EXPECT_EQ(screenshotUp.show.count, 0);
  EXPECT_FALSE(screenshotUp.decision.act);
  EXPECT_FALSE(consoleUp.decision.act);
}

}  // namespace
