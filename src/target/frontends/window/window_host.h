// The window's side of a live run, on the show's thread: the steady clock, waits that sleep
// on the input link (so a key or a close wakes them at once) and spin the last stretch where a
// frame is taken, the keys the main thread queued, and each frame handed to the main thread
// (and to a recording). The run itself (tap hold, pacing, the end) is the runner's.
#pragma once

#include <chrono>
#include <functional>

#include "target/frontends/window/frame_mailbox.h"
#include "target/frontends/window/input_link.h"
#include "target/runner/live_host.h"

namespace target {

class ConsoleSession;
class LiveRecorder;

class WindowHost : public LiveFrontEnd {
 public:
  using Clock = std::chrono::steady_clock;
  // How the host reads the clock and sleeps; a sleep may end early (input arrived).
  struct ClockHooks {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };
  // A precise wait sleeps until this long before its moment and spins the rest: enough to cover
  // a Linux sleep's usual overshoot (50 µs of timer slack and the wake-up), little enough that
  // the spin before each of the 70 retraces a second stays under 1 % of a core.
  static constexpr Nanoseconds kSpinNs = 120 * kNanosecondsPerMicrosecond;
  // While the run is halted (paused), how often the host looks again without input.
  static constexpr Nanoseconds kHaltedLookNs = 100 * kNanosecondsPerMillisecond;

  WindowHost(InputLink& input, FrameMailbox& frames);  // the steady clock, sleeping on the link
  WindowHost(InputLink& input, FrameMailbox& frames, ClockHooks clock);

  Nanoseconds Now() override;
  void WaitUntil(Nanoseconds when, bool precise) override;
  bool Collect(LiveInput& input) override;
  void OnFrame(const Frame& frame, bool changed) override;
  void OnLastFrame(const Frame& frame) override;
  void OnErrorLine(std::string_view line) override;

  // Each retrace's frame also goes to the recorder (which takes it only while it records).
  void SetRecorder(LiveRecorder* recorder) { recorder_ = recorder; }
  // The viewer's console: its keys carried out where input is collected, each frame's view kept.
  void SetConsole(ConsoleSession* console) { console_ = console; }

 private:
  InputLink& input_;
  FrameMailbox& frames_;
  ClockHooks clock_;
  LiveRecorder* recorder_ = nullptr;
  ConsoleSession* console_ = nullptr;
};

}  // namespace target
