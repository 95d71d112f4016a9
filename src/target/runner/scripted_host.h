// The host of a scripted run (headless, the page's scripted runs, tests): no window, no audio
// device, emulated time runs free. Input comes from a schedule; when the show waits for a key
// that will never come, the run ends: at once when it blocks in a key read, and after
// kIdlePollingEndsRunNs of polling the keyboard in vain, so a scene that animates while it
// polls (the snowfall, the main scene) still runs on for a while after the script's last key.
#pragma once

#include <functional>
#include <string>

#include "target/runner/input_schedule.h"
#include "target/machine/machine.h"

namespace target {

// The exit code of a run whose script ran out while the show waits for a keystroke.
inline constexpr int kExitScriptExhausted = 124;
// Polls that find no key, no scripted input left and no shot to come end the run once they
// have gone on this long; polls further apart than kIdlePollGapNs start the count afresh
// (the show did something else in between).
inline constexpr Nanoseconds kIdlePollingEndsRunNs = 5 * kNanosecondsPerSecond;
inline constexpr Nanoseconds kIdlePollGapNs = 1 * kNanosecondsPerSecond;

class ScriptedHost : public Host {
 public:
  InputSchedule& input() { return input_; }
  bool mirrorConsole = false;  // console lines to stdout, error lines to stderr
  int consoleWriteError = 0;   // errno of the first console line that stdout did not take
  // Extra work at each retrace (frame capture); called after input delivery.
  std::function<void(Machine&)> onRetrace;
  // The show has ended: the display's last scan-out (shots at or after the end).
  std::function<void(Machine&)> onLastFrame;
  // More scheduled work than input (shots) keeps the run alive while it waits for a key.
  std::function<bool(const Machine&)> hasPendingWork;
  // A run that seeked is back at the moment it went to.
  std::function<void(Machine&)> onCaughtUp;

  void OnRetrace(Machine& machine) override;
  void OnLastFrame(Machine& machine) override {
    if (onLastFrame) onLastFrame(machine);
  }
  void OnTimeAdvanced(Machine& machine) override;
  void WaitForInput(Machine& machine) override;
  void OnKeyboardIdle(Machine& machine) override;
  const Nanoseconds& timeAdvancedDue() const override { return input_.nextDue(); }
  // Idle polls matter only once the script's last event is due.
  const Nanoseconds& keyboardIdleDue() const override { return input_.lastDue(); }
  void OnConsoleLine(std::string_view line) override;
  void OnErrorLine(std::string_view line) override;

 private:
  // `what` ends in "at": the message goes on with the emulated time.
  [[noreturn]] void EndForLackOfInput(Machine& machine, const char* what);
  // Input delivered as time came: a seek due ends the show's run (ShowRestart), a catch-up done
  // is told.
  void Deliver(Machine& machine);
  bool NothingToCome(const Machine& machine) const {
    return input_.empty() && !(hasPendingWork && hasPendingWork(machine));
  }
  InputSchedule input_;
  // The idle polls since the script ran out: when they began, the last one, and how much
  // input had been delivered then (new input starts the count afresh).
  Nanoseconds idleSinceNs_ = -1;
  Nanoseconds lastIdlePollNs_ = 0;
  std::uint64_t deliveredAtIdlePoll_ = 0;
};

}  // namespace target
