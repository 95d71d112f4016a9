/*
 * Turns a key usage with its modifiers into an action by searching one table, which also supplies
 * the help lines, and carries that action out on a run. Do changes the viewer's own flags and
 * hands pause, speed and seeking to the ConsoleRun it is given. Learn gathers chapters and the
 * furthest moment reached; Do picks its chapter jumps from them and Decorate copies them into a
 * view with the flags. There is no lock here: ConsoleSession makes its calls under its own mutex.
 */
#include "target/runner/console/console_controls.h"

#include <algorithm>
#include <array>

namespace target {
namespace {

// USB HID keyboard usages (Keyboard/Keypad page).
constexpr std::uint16_t kUsageF1 = 0x3A, kUsageF2 = 0x3B, kUsageF3 = 0x3C, kUsageF4 = 0x3D, kUsageF6 = 0x3F;
constexpr std::uint16_t kUsageHome = 0x4A, kUsagePageUp = 0x4B, kUsagePageDown = 0x4E;
constexpr std::uint16_t kUsageRight = 0x4F, kUsageLeft = 0x50;

// F5, F7 and F8 with Ctrl are the screenshot, the recording and mute.
constexpr std::array<ConsoleKey, 10> kKeys = {{
    {kUsageF1, ConsoleAction::kToggleHelp, false, "help", "Ctrl+F1", "this help"},
    {kUsageF2, ConsoleAction::kToggleConsole, false, "console", "Ctrl+F2", "the console: palette, music, timeline"},
    {kUsageF3, ConsoleAction::kTogglePause, false, "pause", "Ctrl+F3", "pause and go on"},
    {kUsageF4, ConsoleAction::kStepFrame, true, "step", "Ctrl+F4", "one retrace forward (pauses)"},
    {kUsageF6, ConsoleAction::kSlower, false, "slower", "Ctrl+F6", "slow motion: 1/2, 1/4, 1/8, real time"},
    {kUsageLeft, ConsoleAction::kSeekBack, true, "back", "Ctrl+Left", "five seconds back"},
    {kUsageRight, ConsoleAction::kSeekForward, true, "forward", "Ctrl+Right", "five seconds on"},
    {kUsagePageUp, ConsoleAction::kPreviousChapter, false, "previous", "Ctrl+PageUp", "the chapter before"},
    {kUsagePageDown, ConsoleAction::kNextChapter, false, "next", "Ctrl+PageDown", "the next chapter"},
    {kUsageHome, ConsoleAction::kRestart, false, "", "Ctrl+Home", "from power-on, the input kept"},
}};

// Back to the chapter's own start unless the viewer is already within this of it.
constexpr Nanoseconds kChapterBackSlackNs = 2 * kNanosecondsPerSecond;

}  // namespace

std::span<const ConsoleKey> ConsoleKeys() { return kKeys; }

std::optional<ConsoleAction> ConsoleActionFor(std::uint16_t usage, bool ctrl, bool alt) {
  if (!ctrl || alt) return std::nullopt;
  if (const ConsoleKey* k = ConsoleKeyOfUsage(usage)) return k->action;
  return std::nullopt;
}

// The pointer leads into the constant table, so it stays valid for the whole program; null means
// the console has no such key.
const ConsoleKey* ConsoleKeyOfUsage(std::uint16_t usage) {
  for (const ConsoleKey& k : kKeys)
    if (k.usage == usage) return &k;
  return nullptr;
}

const ConsoleKey* ConsoleKeyNamed(std::string_view name) {
  // An empty name stands for a key without a button, so it must be turned away before the
  // comparison.
  if (name.empty()) return nullptr;
  for (const ConsoleKey& k : kKeys)
    if (k.name == name) return &k;
  return nullptr;
}

bool OnlyDrawingChanges(ConsoleAction action) {
  return action == ConsoleAction::kToggleHelp || action == ConsoleAction::kToggleConsole;
}

std::vector<HostKeyHelp> ConsoleHelp(std::span<const HostKeyHelp> frontEndKeys) {
  std::vector<HostKeyHelp> out;
  for (const ConsoleKey& k : kKeys) out.push_back({k.keys, k.what});
  out.insert(out.end(), frontEndKeys.begin(), frontEndKeys.end());
  return out;
}

void ConsoleControls::Learn(const std::vector<Chapter>& chapters, Nanoseconds reached) {
  furthest_ = std::max(furthest_, reached);
  // A run replayed from power-on passes the same chapters at the same moments until its input
  // parts from the earlier run's; from there on its own count.
  std::size_t same = 0;
  while (same < chapters.size() && same < chapters_.size() && chapters[same].startNs == chapters_[same].startNs &&
         chapters[same].label == chapters_[same].label)
    ++same;
  // The run has only repeated what is known, so chapters further ahead stay: with 0, 10 and 20 s
  // known, a replay that has reached 0 and 10 changes nothing. Had it brought 12 instead of 10,
  // the list would be cut back to 0 and 12 appended.
  if (same == chapters.size()) return;
  chapters_.resize(same);
  chapters_.insert(chapters_.end(), chapters.begin() + static_cast<long>(same), chapters.end());
}

void ConsoleControls::Do(ConsoleAction action, const ConsoleView& shown, ConsoleRun& run) {
  const Nanoseconds now = shown.nowNs;
  switch (action) {
    case ConsoleAction::kToggleHelp:
      helpShown_ = !helpShown_;
      return;
    case ConsoleAction::kToggleConsole:
      consoleShown_ = !consoleShown_;
      return;
    case ConsoleAction::kTogglePause:
      paused_ = !paused_;
      run.SetPaused(paused_);
      return;
    case ConsoleAction::kStepFrame:
      if (!paused_) {
        paused_ = true;
        run.SetPaused(true);
        return;  // the first press stops on the frame on show
      }
      // The run is already paused and stays so; only the target moves, by one retrace.
      run.Seek(shown.nextRetraceNs);
      return;
    case ConsoleAction::kSlower:
      slowDivisor_ = slowDivisor_ >= kSlowestDivisor ? 1 : slowDivisor_ * 2;
      run.SetSpeed(1.0 / slowDivisor_);
      return;
    case ConsoleAction::kSeekBack:
      run.Seek(std::max<Nanoseconds>(0, now - kConsoleSeekStepNs));
      return;
    case ConsoleAction::kSeekForward:
      run.Seek(now + kConsoleSeekStepNs);
      return;
    case ConsoleAction::kPreviousChapter: {
      Nanoseconds to = 0;
      // The last match wins, which relies on chapters being in time order. With starts at 0, 10
      // and 20 s, a press at 21 s goes to 10, since 20 + 2 lies past 21, while one at 23 s goes to
      // 20. Without a match the target is power-on.
      for (const Chapter& c : chapters_)
        if (c.startNs + kChapterBackSlackNs <= now) to = c.startNs;
      run.Seek(to);
      return;
    }
    case ConsoleAction::kNextChapter:
      // The comparison is strict, so a press exactly on a chapter's start moves on to the one
      // after it.
      for (const Chapter& c : chapters_)
        if (c.startNs > now) {
          run.Seek(c.startNs);
          return;
        }
      return;  // none known ahead
    case ConsoleAction::kRestart:
      run.Seek(0);
      return;
  }
}

void ConsoleControls::Decorate(ConsoleView& view, std::span<const HostKeyHelp> help) const {
  view.paused = paused_;
  view.slowDivisor = slowDivisor_;
  view.showPanels = consoleShown_;
  view.showHelp = helpShown_;
  view.help.assign(help.begin(), help.end());
  view.chapters = chapters_;
  view.timelineEndNs = std::max(furthest_, view.nowNs);
}

}  // namespace target
