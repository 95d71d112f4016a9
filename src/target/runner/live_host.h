// The host of a live run, for the window (the show on a thread of its own) and the page (the
// show on the page's one thread, yielding to it): keys as the viewer sends them, emulated time
// paced to the front end's clock, a frame at each retrace with word of whether the picture
// changed, and the show ended at once when the viewer closes it (as a break does: 255).
#pragma once

#include <atomic>

#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/runner/live_input.h"
#include "target/runner/pacer.h"

namespace target {

// What a live front end gives the runner and takes from it.
class LiveFrontEnd {
 public:
  virtual ~LiveFrontEnd() = default;
  // The wall clock, in nanoseconds from any epoch.
  virtual Nanoseconds Now() = 0;
  // Waits until wall time `when` (Pacer::kNever: until something comes), or less when input
  // arrives. `precise`: a frame is taken at that moment, so it is worth more than a sleep.
  virtual void WaitUntil(Nanoseconds when, bool precise) = 0;
  // Hands over the keys that came since the last call; true when the viewer ended the show.
  virtual bool Collect(LiveInput& input) = 0;
  // Each retrace's frame; `changed` when its picture differs from the frame before.
  virtual void OnFrame(const Frame& frame, bool changed) = 0;
  // The display's last scan-out, once the show has ended: what stays on show.
  virtual void OnLastFrame(const Frame& frame) = 0;
  virtual void OnConsoleLine(std::string_view) {}
  virtual void OnErrorLine(std::string_view) {}
};

// Thrown from the machine's next call into the host once a restart is asked for: it unwinds
// the show as ProgramExit does, and the runner powers the machine on again.
struct ShowRestart {};

class LiveHost : public Host {
 public:
  enum class Calls {
    kEveryAdvance,  // input may come at any moment (another thread): look on every advance
    kAtBudget,      // input comes only while the show waits (one thread): look at the budget
  };
  LiveHost(LiveFrontEnd& frontEnd, Calls calls) : frontEnd_(frontEnd), calls_(calls) {}

  Pacer& pacer() { return pacer_; }
  LiveInput& input() { return input_; }

  // A new run from power-on: the input of `replay` applied again at its times, and emulated
  // time free (no pacing, no frames handed out) until `catchUpTo`.
  void PowerOn(std::vector<TimedKeyEvent> replay, Nanoseconds catchUpTo);
  // From any thread: the machine's next call into the host throws ShowRestart.
  void RequestRestart() { restart_.store(true); }
  bool catchingUp(const Machine& machine) const { return machine.nowNs() < catchUpTo_; }

  void OnRetrace(Machine& machine) override;
  void OnLastFrame(Machine& machine) override;
  void OnTimeAdvanced(Machine& machine) override;
  void WaitForInput(Machine& machine) override;
  void OnKeyboardIdle(Machine&) override { polling_ = true; }
  const Nanoseconds& timeAdvancedDue() const override { return due_; }
  void OnConsoleLine(std::string_view line) override { frontEnd_.OnConsoleLine(line); }
  void OnErrorLine(std::string_view line) override { frontEnd_.OnErrorLine(line); }

 private:
  void DeliverAndCheckEnd(Machine& machine);
  // Waits until the front end's clock has reached the machine's time.
  void Pace(Machine& machine, bool precise);
  void SetDue(Nanoseconds budget);

  LiveFrontEnd& frontEnd_;
  const Calls calls_;
  Pacer pacer_;
  LiveInput input_;
  std::atomic<bool> restart_{false};
  Nanoseconds due_ = 0;
  Nanoseconds catchUpTo_ = 0;
  Frame frame_, previous_;
  bool hasPrevious_ = false;
  // The show polled an empty keyboard since the last pacing: nothing is timed to the moment,
  // so the wait need not be precise (a polling loop must not burn a core).
  bool polling_ = false;
};

}  // namespace target
