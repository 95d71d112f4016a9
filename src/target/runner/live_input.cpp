/*
 * Passes key events to the machine's keyboard and logs each one with the emulated time it was
 * applied. Deliver turns to the viewer's queue only when no replayed event is left, so new keys
 * cannot mix into a replay.
 */
#include "target/runner/live_input.h"

namespace target {

void LiveInput::Apply(const KeyEvent& e, Machine& machine) {
  const Nanoseconds now = machine.nowNs();
  if (e.kind == KeyEvent::Kind::kPress) pressedAt_[e.makeCode & 0x7F] = lastPressAt_ = now;
  ApplyKeyEvent(e, machine.keyboard());
  log_.push_back({now, e});
}

void LiveInput::Deliver(Machine& machine) {
  const Nanoseconds now = machine.nowNs();
  // Replayed events were held as long as they had to be when they were recorded.
  while (next_ < replay_.size() && replay_[next_].when <= now) Apply(replay_[next_++].event, machine);
  if (next_ < replay_.size()) return;
  while (!queue_.empty()) {
    const KeyEvent& e = queue_.front();
    if (e.kind == KeyEvent::Kind::kRelease && now < pressedAt_[e.makeCode & 0x7F] + kTapHoldNs) return;
    if (e.kind == KeyEvent::Kind::kReleaseAll && now < lastPressAt_ + kTapHoldNs) return;
    // The event is a reference into the queue, so it is popped only after use.
    Apply(e, machine);
    queue_.pop_front();
  }
}

void LiveInput::Replay(std::vector<TimedKeyEvent> events) {
  replay_ = std::move(events);
  next_ = 0;
  log_.clear();
  std::fill(std::begin(pressedAt_), std::end(pressedAt_), 0);
  lastPressAt_ = 0;
}

}  // namespace target
