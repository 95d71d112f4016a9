// The headless front end's host: no window, no audio device, emulated time runs free. Input
// comes from a schedule; when the show waits for a key that will never come, the run ends.
#pragma once

#include <functional>
#include <string>

#include "target/headless/input_schedule.h"
#include "target/machine.h"

namespace target {

// The exit code of a run whose script ran out while the show waits for a keystroke.
inline constexpr int kExitScriptExhausted = 124;

class HeadlessHost : public Host {
 public:
  InputSchedule& input() { return input_; }
  bool mirrorConsole = false;  // console lines to stdout, error lines to stderr
  // Extra work at each retrace (frame capture); called after input delivery.
  std::function<void(Machine&)> onRetrace;
  // More scheduled work than input (shots) keeps the run alive while it waits for a key.
  std::function<bool(const Machine&)> hasPendingWork;

  void OnRetrace(Machine& machine) override;
  void OnTimeAdvanced(Machine& machine) override;
  void WaitForInput(Machine& machine) override;
  void OnKeyboardIdle(Machine& machine) override;
  void OnConsoleLine(std::string_view line) override;
  void OnErrorLine(std::string_view line) override;

 private:
  [[noreturn]] void EndForLackOfInput(Machine& machine);
  InputSchedule input_;
};

}  // namespace target
