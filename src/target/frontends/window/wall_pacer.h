// Keeps emulated time in step with the wall clock for the window: when the show runs ahead,
// sleep (and spin the last stretch where the moment matters); when the host falls far behind
// (a stall, a debugger), start counting afresh instead of racing to catch up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "target/machine/costs.h"

namespace target {

class WallPacer {
 public:
  using Clock = std::chrono::steady_clock;
  // How the pacer reads the clock and sleeps; a sleep may end early (input arrived).
  struct Hooks {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };

  // Emulated time may lead the wall clock by this much before the pacer sleeps.
  static constexpr Nanoseconds kLeadBeforeSleepNs = 1 * kNanosecondsPerMillisecond;
  // A precise wait sleeps until this long before its moment and spins the rest: enough to cover
  // a Linux sleep's usual overshoot (50 µs of timer slack and the wake-up), little enough that
  // the spin before each of the 70 retraces a second stays under 1 % of a core.
  static constexpr Nanoseconds kSpinNs = 120 * kNanosecondsPerMicrosecond;
  // Lagging more than this, the pacer re-bases rather than fast-forwarding.
  static constexpr Nanoseconds kFarBehindNs = 100 * kNanosecondsPerMillisecond;

  explicit WallPacer(Hooks hooks);
  WallPacer();  // the steady clock and a plain sleep

  // Emulated time has reached `emulated`: wait until the wall clock has too. `precise` asks
  // for the spin (a retrace: the moment a frame is taken); otherwise a sleep is close enough.
  void Pace(Nanoseconds emulated, bool precise);

  std::uint64_t rebases() const { return rebases_; }

 private:
  Hooks hooks_;
  bool started_ = false;
  Clock::time_point baseWall_{};
  Nanoseconds baseEmulated_ = 0;
  std::uint64_t rebases_ = 0;
};

}  // namespace target
