// A run that a viewer drives (the window, the page): keys as they come, emulated time paced to
// the front end's clock, and a restart from power-on that replays the run's input.
//
// For a viewer's console (pause, frame step, slow motion, seeking): pacer() takes a speed
// factor and a paused flag; input().log() is every key the machine got, with its emulated
// time (the device menu and rate dialog answers among them); RequestRestart(T) unwinds the
// show from the machine's next call (ShowRestart, as ProgramExit does), powers on afresh, and
// runs at full speed to emulated time T with that input before going on paced. Seeking back is
// a restart to an earlier T; a frame step is a restart (or a run) to one retrace later while
// paused. The pacer and the input belong to the show's thread; from another thread, only
// RequestRestart. What the show keeps of its own outside the machine survives a restart: a
// front end whose show does so runs it in a fresh instance instead (the page does).
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "target/runner/live_host.h"
#include "target/runner/show_runner.h"

namespace target {

class LiveRun {
 public:
  LiveRun(MachineConfig config, LiveFrontEnd& frontEnd, LiveHost::Calls calls,
          std::optional<std::string> tracePath = std::nullopt);

  [[nodiscard]] bool PowerOn();
  Machine& machine() { return runner_.machine(); }
  Pacer& pacer() { return host_.pacer(); }
  LiveInput& input() { return host_.input(); }
  // After every power-on, the first one included: a front end attaches to the new machine.
  std::function<void(Machine&)> onPowerOn;
  // Before a restart lets the machine go: a front end lets go of what it holds of it (the
  // audio thread's kit).
  std::function<void()> beforeRestart;

  // From any thread: restart from power-on and run at full speed to emulated time `seekTo`
  // with the keys the run had by then.
  void RequestRestart(Nanoseconds seekTo);
  std::uint64_t restarts() const { return restarts_; }

  int RunShow(const std::function<void()>& show);
  int Finish(int code) { return runner_.Finish(code); }

 private:
  void Restart();

  LiveHost host_;
  ShowRunner runner_;
  std::atomic<Nanoseconds> seekTo_{0};
  std::uint64_t restarts_ = 0;
};

}  // namespace target
