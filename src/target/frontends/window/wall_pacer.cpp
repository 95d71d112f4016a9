/*
 * Turns emulated time into wall-clock deadlines counted from a shared base pair, which the first
 * call sets without waiting and a long lag resets.
 */
#include "target/frontends/window/wall_pacer.h"

#include <thread>

namespace target {

WallPacer::WallPacer(Hooks hooks) : hooks_(std::move(hooks)) {}

WallPacer::WallPacer()
    : WallPacer(Hooks{[] { return Clock::now(); },
                      [](Clock::time_point t) { std::this_thread::sleep_until(t); }}) {}

void WallPacer::Pace(Nanoseconds emulated, bool precise) {
  const Clock::time_point now = hooks_.now();
  if (!started_) {
    started_ = true;
    baseWall_ = now;
    baseEmulated_ = emulated;
    return;
  }
  const Clock::time_point due = baseWall_ + std::chrono::nanoseconds(emulated - baseEmulated_);
  const Nanoseconds lead = std::chrono::duration_cast<std::chrono::nanoseconds>(due - now).count();
  if (lead < -kFarBehindNs) {
    baseWall_ = now;
    baseEmulated_ = emulated;
    ++rebases_;
    return;
  }
  // Applies to precise waits too: a lead of 0.5 ms returns at once, without a spin.
  if (lead <= kLeadBeforeSleepNs) return;
  const Clock::time_point wakeAt = precise ? due - std::chrono::nanoseconds(kSpinNs) : due;
  hooks_.sleepUntil(wakeAt);
  // The base is untouched, so a later call with the same emulated time waits for the same moment.
  if (!precise || hooks_.now() < wakeAt) return;  // woken early: input is waiting
  while (hooks_.now() < due) {
  }
}

}  // namespace target
