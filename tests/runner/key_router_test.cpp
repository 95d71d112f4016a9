// Where the window's and the page's keys go: their own keys, the viewer's console or the show,
// by the key's press, its repeats and its release. Only what goes to the show ever reaches the
// virtual PC, so no front-end or console key (nor its release) can be read at the show's key
// waits, and no key the show saw pressed is kept from it when it comes up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "target/runner/key_router.h"

namespace {

using target::ConsoleAction;
using target::FrontEnd;
using target::KeyChord;
using target::KeyRoute;
using target::KeyRouter;

// USB HID usages.
constexpr std::uint16_t kEnter = 0x28, kEsc = 0x29, kSpace = 0x2C, kC = 0x06, kF1 = 0x3A, kF2 = 0x3B;
constexpr std::uint16_t kF3 = 0x3C, kF4 = 0x3D, kF5 = 0x3E, kF6 = 0x3F, kF7 = 0x40, kF8 = 0x41, kF9 = 0x42;
constexpr std::uint16_t kF10 = 0x43, kF11 = 0x44, kF12 = 0x45, kPrintScreen = 0x46, kHome = 0x4A;
// Enter and the keypad's Enter are separate usages, so the table below tries Alt with both: one in
// the window, the other on the page.
constexpr std::uint16_t kPageUp = 0x4B, kPageDown = 0x4E, kRight = 0x4F, kLeft = 0x50, kKeypadEnter = 0x58;
constexpr std::uint16_t kKeypadPlus = 0x57, kLeftCtrl = 0xE0;
// The members are Ctrl first, then Alt. A chord is what is held along with the key, so a row can
// ask for Ctrl+F5 without sending the Ctrl key itself through the router.
constexpr KeyChord kNone{}, kCtrl{true, false}, kAlt{false, true}, kCtrlAlt{true, true};

// Looks at first presses only, and at their route. The same key and chord may go to different
// places by front end: Ctrl+F9 turns the volume down in the window but is the show's on the page,
// and F11 alone is the browser's on the page but the show's in the window.
TEST(KeyRouter, APressGoesToTheFrontEndTheConsoleOrTheShow) {
  constexpr FrontEnd W = FrontEnd::kWindow, P = FrontEnd::kPage;
  const struct {
    FrontEnd frontEnd;
    std::uint16_t usage;
    KeyChord chord;
    KeyRoute route;
  } kCases[] = {
      {W, kEnter, kAlt, KeyRoute::kFullScreen},
      {P, kKeypadEnter, kAlt, KeyRoute::kFullScreen},
      {W, kEnter, kCtrlAlt, KeyRoute::kFullScreen},
      {P, kPrintScreen, kNone, KeyRoute::kScreenshot},
      {W, kF5, kCtrl, KeyRoute::kScreenshot},
      {P, kF5, kCtrl, KeyRoute::kScreenshot},
      {W, kF7, kCtrl, KeyRoute::kRecording},
      {P, kF8, kCtrl, KeyRoute::kMute},
      {W, kF9, kCtrl, KeyRoute::kVolumeDown},
      {W, kF10, kCtrl, KeyRoute::kVolumeUp},
      {P, kF9, kCtrl, KeyRoute::kShow},  // the page has no volume keys: the show's
      {P, kF11, kNone, KeyRoute::kBrowser},
      {P, kF12, kCtrl, KeyRoute::kBrowser},
      {W, kF11, kNone, KeyRoute::kShow},
      {W, kF1, kCtrl, KeyRoute::kConsole},
      {P, kF2, kCtrl, KeyRoute::kConsole},
      {W, kHome, kCtrl, KeyRoute::kConsole},
      {P, kPageDown, kCtrl, KeyRoute::kConsole},
      // The show's own: the console's keys without Ctrl or with Alt too, Ctrl with a letter,
      // the front ends' keys without their modifier.
      {W, kF1, kNone, KeyRoute::kShow},
      {P, kF2, kCtrlAlt, KeyRoute::kShow},
      {W, kLeft, kNone, KeyRoute::kShow},
      {P, kEsc, kNone, KeyRoute::kShow},
      {W, kSpace, kCtrl, KeyRoute::kShow},
      {P, kC, kCtrl, KeyRoute::kShow},
      {W, kEnter, kNone, KeyRoute::kShow},
      {P, kF5, kNone, KeyRoute::kShow},
      {W, kKeypadPlus, kNone, KeyRoute::kShow},
      {P, kLeftCtrl, kCtrl, KeyRoute::kShow},
  };
  for (const auto& c : kCases) {
    // A router remembers the keys it saw go down, so each row gets its own; otherwise a key left
    // held by one row could decide the route of the next.
    KeyRouter router(c.frontEnd);
    EXPECT_EQ(router.Down(c.usage, c.chord, false).route, c.route)
        << (c.frontEnd == W ? "window" : "page") << " usage " << c.usage << " ctrl " << c.chord.ctrl << " alt " << c.chord.alt;
  }
  // Every console key, in both front ends.
  for (const FrontEnd frontEnd : {W, P})
    for (const target::ConsoleKey& k : target::ConsoleKeys()) {
      // The keys come from the router's own table, so a key added there is tried here too, without
      // a new row.
      KeyRouter router(frontEnd);
      // The chord is Ctrl alone for all of them. A console key that wanted another chord would
      // fail here.
      const auto d = router.Down(k.usage, kCtrl, false);
      EXPECT_EQ(d.route, KeyRoute::kConsole) << k.keys;
      // The action is optional, and an empty one equals no action, so a key that routes to the
      // console but posts nothing fails as well.
      EXPECT_EQ(d.console, k.action) << k.keys;
    }
}

// A run of key events and what each gives.
enum class Op { kDown, kRepeat, kUp, kReleaseAll, kShowEnds, kConsoleGone };
// Rows fill the members in this order and leave off the tail, so moving a member changes what the
// rows mean. A step such as kShowEnds needs nothing but its op.
struct Step {
  Op op;
  std::uint16_t usage = 0;
  // Read for a press or a repeat only. In a kUp row it just tells the reader what is still held,
  // since a release is looked up by usage alone.
  KeyChord chord{};
  KeyRoute route = KeyRoute::kShow;
  // Apart from the route: a repeat of Ctrl+F3 still belongs to the console but does nothing, so it
  // has kConsole with false. Not compared for a release.
  bool act = false;
  // Empty wherever no console action is expected: for the show's keys, the front ends' own keys,
  // and console keys that are taken without acting.
  std::optional<ConsoleAction> post{};
};

// The route is settled at the press and kept until the release, whatever the modifiers do
// meanwhile. Space pressed alone goes to the show, and its repeat with Ctrl down still does; F4
// pressed with Ctrl goes to the console, and its repeat without Ctrl stays there but no longer
// acts.
TEST(KeyRouter, RepeatsAndReleasesGoWhereThePressWent) {
  using A = ConsoleAction;
  using R = KeyRoute;
  const struct {
    const char* what;
    FrontEnd frontEnd;
    std::vector<Step> steps;
  } kCases[] = {
      {"a step and a seek repeat while held, their releases stay the console's", FrontEnd::kPage,
       {{Op::kDown, kF4, kCtrl, R::kConsole, true, A::kStepFrame},
        {Op::kRepeat, kF4, kCtrl, R::kConsole, true, A::kStepFrame},
        {Op::kUp, kF4, kNone, R::kConsole},
        {Op::kDown, kLeft, kCtrl, R::kConsole, true, A::kSeekBack},
        {Op::kRepeat, kLeft, kCtrl, R::kConsole, true, A::kSeekBack},
        {Op::kUp, kLeft, kCtrl, R::kConsole}}},
      {"pause, slow motion and the chapter keys act once a press", FrontEnd::kWindow,
       {{Op::kDown, kF3, kCtrl, R::kConsole, true, A::kTogglePause},
        {Op::kRepeat, kF3, kCtrl, R::kConsole, false},
        {Op::kUp, kF3, kCtrl, R::kConsole},
        {Op::kDown, kF6, kCtrl, R::kConsole, true, A::kSlower},
        {Op::kRepeat, kF6, kCtrl, R::kConsole, false},
        {Op::kDown, kPageUp, kCtrl, R::kConsole, true, A::kPreviousChapter},
        {Op::kRepeat, kPageUp, kCtrl, R::kConsole, false}}},
      {"Ctrl let go while a step is held: it stops stepping, the show never gets the key", FrontEnd::kPage,
       {{Op::kDown, kF4, kCtrl, R::kConsole, true, A::kStepFrame},
        {Op::kRepeat, kF4, kNone, R::kConsole, false},
        {Op::kUp, kF4, kNone, R::kConsole}}},
      {"a show key held while the console opens and closes is released to the show", FrontEnd::kWindow,
       {{Op::kDown, kSpace, kNone, R::kShow, true},
        {Op::kDown, kF2, kCtrl, R::kConsole, true, A::kToggleConsole},
        {Op::kUp, kF2, kCtrl, R::kConsole},
        {Op::kRepeat, kSpace, kCtrl, R::kShow, true},
        {Op::kDown, kF2, kCtrl, R::kConsole, true, A::kToggleConsole},
        {Op::kUp, kF2, kNone, R::kConsole},
        {Op::kUp, kSpace, kNone, R::kShow}}},
      {"a key pressed for the show, then Ctrl: its repeats and release stay the show's", FrontEnd::kPage,
       {{Op::kDown, kF4, kNone, R::kShow, true},
        {Op::kRepeat, kF4, kCtrl, R::kShow, true},
        {Op::kUp, kF4, kCtrl, R::kShow},
        {Op::kDown, kF5, kNone, R::kShow, true},
        {Op::kRepeat, kF5, kCtrl, R::kShow, true},
        {Op::kUp, kF5, kCtrl, R::kShow}}},
      {"a console key held while the console hides seeks on", FrontEnd::kWindow,
       {{Op::kDown, kF2, kCtrl, R::kConsole, true, A::kToggleConsole},
        {Op::kDown, kRight, kCtrl, R::kConsole, true, A::kSeekForward},
        {Op::kDown, kF2, kCtrl, R::kConsole, true, A::kToggleConsole},
        {Op::kRepeat, kRight, kCtrl, R::kConsole, true, A::kSeekForward},
        {Op::kUp, kF2, kCtrl, R::kConsole},
        {Op::kUp, kRight, kCtrl, R::kConsole}}},
      {"the front ends' own keys: volume repeats, the rest once; their releases are theirs", FrontEnd::kWindow,
       {{Op::kDown, kF9, kCtrl, R::kVolumeDown, true},
        {Op::kRepeat, kF9, kCtrl, R::kVolumeDown, true},
        {Op::kUp, kF9, kCtrl, R::kVolumeDown},
        {Op::kDown, kF5, kCtrl, R::kScreenshot, true},
        {Op::kRepeat, kF5, kCtrl, R::kScreenshot, false},
        {Op::kUp, kF5, kNone, R::kScreenshot},
        {Op::kDown, kEnter, kAlt, R::kFullScreen, true},
        {Op::kRepeat, kEnter, kAlt, R::kFullScreen, false},
        {Op::kUp, kEnter, kNone, R::kFullScreen}}},
      {"once the show has ended the console only shows and hides", FrontEnd::kWindow,
       {{Op::kShowEnds},
        {Op::kDown, kF3, kCtrl, R::kConsole, false},
        {Op::kUp, kF3, kCtrl, R::kConsole},
        {Op::kDown, kRight, kCtrl, R::kConsole, false},
        {Op::kDown, kF1, kCtrl, R::kConsole, true, A::kToggleHelp},
        {Op::kDown, kF2, kCtrl, R::kConsole, true, A::kToggleConsole},
        {Op::kDown, kSpace, kNone, R::kShow, true}}},
      {"without a console its keys go where they would without it; the front end's keep working", FrontEnd::kPage,
       {{Op::kDown, kF4, kCtrl, R::kConsole, true, A::kStepFrame},
        {Op::kConsoleGone},
        {Op::kRepeat, kF4, kCtrl, R::kConsole, false},  // held since: taken, nothing left to step
        {Op::kUp, kF4, kCtrl, R::kConsole},
        {Op::kDown, kF2, kCtrl, R::kShow, true},
        {Op::kUp, kF2, kCtrl, R::kShow},
        {Op::kDown, kLeft, kCtrl, R::kShow, true},
        {Op::kRepeat, kLeft, kCtrl, R::kShow, true},
        {Op::kDown, kF5, kCtrl, R::kScreenshot, true},
        {Op::kDown, kEnter, kAlt, R::kFullScreen, true}}},
      {"the focus lost: a repeat of a key held since routes as a press would", FrontEnd::kPage,
       {{Op::kDown, kSpace, kNone, R::kShow, true},
        {Op::kReleaseAll},
        {Op::kRepeat, kF4, kCtrl, R::kConsole, true, A::kStepFrame},
        {Op::kRepeat, kF3, kCtrl, R::kConsole, false},
        {Op::kUp, kF3, kCtrl, R::kConsole},
        {Op::kUp, kSpace, kNone, R::kShow},
        {Op::kUp, kF1, kCtrl, R::kShow}}},  // a release whose press nobody saw
  };
  for (const auto& c : kCases) {
    // One router lives through all steps of a row, so each step depends on those before it and
    // their order matters.
    KeyRouter router(c.frontEnd);
    int i = 0;
    for (const Step& s : c.steps) {
      // Steps count from 0 and include those that press no key: in the row where the show has
      // ended, step 0 is kShowEnds and the press of Ctrl+F3 is step 1.
      const std::string where = std::string(c.what) + ", step " + std::to_string(i++);
      switch (s.op) {
        case Op::kReleaseAll:
          // The held keys are forgotten, so the next repeat is routed afresh by its chord. It is
          // still a repeat, though: Ctrl+F4 steps a frame, while Ctrl+F3, which acts once a press,
          // is taken without acting.
          router.ReleaseAll();
          break;
        case Op::kShowEnds:
          // Changes what acts, not what is routed: Ctrl+F3 still goes to the console and not to
          // the show, but with act false, while Ctrl+F1 and Ctrl+F2 go on working.
          router.SetShowEnded(true);
          break;
        case Op::kConsoleGone:
          // New presses of console keys now go to the show, but a key already held keeps its
          // route: F4 pressed before this is still the console's until it is released, so the show
          // gets no release without a press.
          router.SetConsoleAvailable(false);
          break;
        case Op::kUp:
          // A release takes no chord, so letting go of Ctrl before the key cannot change where it
          // goes. A key with no remembered press falls to the show.
          EXPECT_EQ(router.Up(s.usage), s.route) << where;
          break;
        case Op::kDown:
        case Op::kRepeat: {
          // A press and a repeat differ only in the last argument; the router itself has to know
          // whether it saw the key go down.
          const auto d = router.Down(s.usage, s.chord, s.op == Op::kRepeat);
          EXPECT_EQ(d.route, s.route) << where;
          EXPECT_EQ(d.act, s.act) << where;
          // Compared even when nothing should act, so an action given along with act false is
          // caught too.
          EXPECT_EQ(d.console, s.post) << where;
          break;
        }
      }
    }
  }
}

}  // namespace
