#include "target/runner/pacer.h"

namespace target {

void Pacer::Start(Nanoseconds wall, Nanoseconds emulated) {
  started_ = true;
  baseWall_ = wall;
  baseEmulated_ = emulated;
}

Nanoseconds Pacer::Budget(Nanoseconds wall, Nanoseconds emulated) {
  if (halted()) return lastBudget_;
  if (!started_) Start(wall, emulated);
  const auto earned = static_cast<Nanoseconds>(static_cast<double>(wall - baseWall_) * speed_);
  const Nanoseconds budget = baseEmulated_ + earned;
  if (budget - emulated > kFarBehindNs) {
    Start(wall, emulated);
    ++rebases_;
    return lastBudget_ = emulated + kLeadNs;
  }
  return lastBudget_ = budget + kLeadNs;
}

Nanoseconds Pacer::WallDue(Nanoseconds emulated) const {
  if (halted()) return kNever;
  return baseWall_ + static_cast<Nanoseconds>(static_cast<double>(emulated - baseEmulated_) / speed_);
}

void Pacer::SetSpeed(double factor) {
  if (factor <= 0 || factor == speed_) return;
  speed_ = factor;
  started_ = false;  // the new rate counts from now, not from the old base
}

void Pacer::SetHalt(bool& flag, bool value) {
  if (flag == value) return;
  const bool wasHalted = halted();
  flag = value;
  // Halted, the show goes no further than the clock had let it; going on starts afresh.
  if (wasHalted != halted()) started_ = false;
}

}  // namespace target
