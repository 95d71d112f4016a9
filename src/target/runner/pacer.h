// Keeps emulated time in step with a front end's clock: a wall time in, the emulated time the
// show may run to out. When the host falls far behind (a stall, a debugger, a page in the
// background) it starts counting afresh instead of racing to catch up. A speed factor (slow
// motion, fast forward) and a paused flag scale and stop the emulated time a wall second buys.
#pragma once

#include <cstdint>
#include <limits>

#include "target/machine/costs.h"

namespace target {

class Pacer {
 public:
  static constexpr Nanoseconds kNever = std::numeric_limits<Nanoseconds>::max();
  // Emulated time may lead the clock by this much before the show waits.
  static constexpr Nanoseconds kLeadNs = 1 * kNanosecondsPerMillisecond;
  // Lagging more than this, the pacer re-bases rather than fast-forwarding.
  static constexpr Nanoseconds kFarBehindNs = 100 * kNanosecondsPerMillisecond;

  // The emulated time the show may reach at wall time `wall` (nanoseconds, any epoch), the
  // show being at `emulated`. The first call after a re-base sets the base.
  Nanoseconds Budget(Nanoseconds wall, Nanoseconds emulated);
  // The wall time at which `emulated` is due, after a Budget call; kNever while halted.
  Nanoseconds WallDue(Nanoseconds emulated) const;

  // Emulated time per wall time: 1 real time, below 1 slow motion. Applies from the next call.
  void SetSpeed(double factor);
  double speed() const { return speed_; }
  // Paused (a viewer's console) or hidden (a page in the background): emulated time stands at
  // what the clock had allowed; it goes on from there, never catching up the time between.
  void SetPaused(bool paused) { SetHalt(paused_, paused); }
  void SetHidden(bool hidden) { SetHalt(hidden_, hidden); }
  bool halted() const { return paused_ || hidden_; }
  // The next Budget call starts counting afresh, the show being at `emulated` (where it stands
  // while halted: a restart or a seek lands there).
  void Rebase(Nanoseconds emulated) {
    started_ = false;
    lastBudget_ = emulated;
  }

  std::uint64_t rebases() const { return rebases_; }

 private:
  void SetHalt(bool& flag, bool value);
  void Start(Nanoseconds wall, Nanoseconds emulated);

  bool started_ = false;
  bool paused_ = false, hidden_ = false;
  double speed_ = 1.0;
  Nanoseconds baseWall_ = 0, baseEmulated_ = 0;
  Nanoseconds lastBudget_ = 0;  // what the clock allowed last: where a halt stands
  std::uint64_t rebases_ = 0;
};

}  // namespace target
