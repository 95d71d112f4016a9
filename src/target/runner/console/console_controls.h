// The viewer's console keys and what they do to a live run: the help and the console shown or
// hidden, pause, a frame step, slow motion, and seeking by seconds or by chapter. The keys are
// named by USB HID usage (what SDL_Scancode and the page's KeyboardEvent.code both name) with
// Ctrl held, so one table serves the window and the page; none of them ever reaches the show,
// which reads every key it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "target/machine/costs.h"
#include "target/runner/console/console_view.h"
#include "target/services/show_progress.h"

namespace target {

enum class ConsoleAction {
  kToggleHelp,
  kToggleConsole,
  kTogglePause,
  kStepFrame,
  kSlower,          // 1 -> 1/2 -> 1/4 -> 1/8 -> 1
  kSeekBack,        // five seconds
  kSeekForward,
  kPreviousChapter,
  kNextChapter,
  kRestart,         // back to power-on
};

struct ConsoleKey {
  std::uint16_t usage;  // USB HID keyboard usage
  ConsoleAction action;
  bool repeats;           // carried out again at each repeat while held (a step, a seek)
  std::string_view name;  // the page's button for it ("" for none)
  std::string_view keys, what;  // for the help, the README and the man page
};

// Every console key; each needs Ctrl held (and no Alt).
std::span<const ConsoleKey> ConsoleKeys();
std::optional<ConsoleAction> ConsoleActionFor(std::uint16_t usage, bool ctrl, bool alt);
// The console key of a usage whatever the modifiers, and the one a button is named for.
const ConsoleKey* ConsoleKeyOfUsage(std::uint16_t usage);
const ConsoleKey* ConsoleKeyNamed(std::string_view name);
// Whether the action changes only what the console draws (help, the console shown): the one
// kind that still works once the show has ended and there is no run to move.
bool OnlyDrawingChanges(ConsoleAction action);
// The help overlay's lines: the console's keys and the front end's own (screenshot and such).
std::vector<HostKeyHelp> ConsoleHelp(std::span<const HostKeyHelp> frontEndKeys);

// What the controls ask of a live run. Seek is from power-on, replaying the input kept before
// the target, or runs on from the present when the target lies ahead.
class ConsoleRun {
 public:
  virtual ~ConsoleRun() = default;
  virtual void SetPaused(bool paused) = 0;
  virtual void SetSpeed(double factor) = 0;
  virtual void Seek(Nanoseconds to) = 0;
};

inline constexpr Nanoseconds kConsoleSeekStepNs = 5 * kNanosecondsPerSecond;
inline constexpr int kSlowestDivisor = 8;

class ConsoleControls {
 public:
  // Carries out an action on the run, `shown` being the view of the frame on show.
  void Do(ConsoleAction action, const ConsoleView& shown, ConsoleRun& run);
  // The chapters seen in any run so far: a seek back keeps those ahead of it on the timeline.
  void Learn(const std::vector<Chapter>& chapters, Nanoseconds reached);
  // Fills in the viewer's part of a view (paused, speed, panels, help, the timeline's chapters).
  void Decorate(ConsoleView& view, std::span<const HostKeyHelp> help) const;

  bool consoleShown() const { return consoleShown_; }
  bool helpShown() const { return helpShown_; }
  bool paused() const { return paused_; }
  int slowDivisor() const { return slowDivisor_; }
  const std::vector<Chapter>& knownChapters() const { return chapters_; }
  Nanoseconds furthestNs() const { return furthest_; }

 private:
  bool consoleShown_ = false;
  bool helpShown_ = false;
  bool paused_ = false;
  int slowDivisor_ = 1;
  std::vector<Chapter> chapters_;
  Nanoseconds furthest_ = 0;
};

}  // namespace target
