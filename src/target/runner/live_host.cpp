#include "target/runner/live_host.h"

#include <utility>

namespace target {

void LiveHost::PowerOn(std::vector<TimedKeyEvent> replay, Nanoseconds catchUpTo) {
  input_.Replay(std::move(replay));
  restart_.store(false);
  catchUpTo_ = catchUpTo;
  hasPrevious_ = false;
  polling_ = false;
  pacer_.Rebase(0);
  SetDue(0);
}

void LiveHost::SetDue(Nanoseconds budget) {
  if (calls_ == Calls::kEveryAdvance) {
    due_ = 0;
    return;
  }
  // While catching up nothing is paced: only the replayed keys and the end of the catch-up
  // are moments to look at.
  due_ = catchUpTo_ > 0 ? std::min(catchUpTo_, input_.nextReplayNs()) : budget;
}

void LiveHost::DeliverAndCheckEnd(Machine& machine) {
  if (restart_.load()) throw ShowRestart{};
  if (frontEnd_.Collect(input_)) throw ProgramExit{255};  // closed: ended like a break
  if (input_.pending()) input_.Deliver(machine);
}

void LiveHost::Pace(Machine& machine, bool precise) {
  for (;;) {
    DeliverAndCheckEnd(machine);
    const Nanoseconds now = machine.nowNs();
    if (catchUpTo_ > 0) {
      if (now < catchUpTo_) return SetDue(0);
      catchUpTo_ = 0;  // caught up: paced from here on
      pacer_.Rebase(now);
    }
    const Nanoseconds budget = pacer_.Budget(frontEnd_.Now(), now);
    SetDue(budget);
    if (now <= budget) return;
    frontEnd_.WaitUntil(pacer_.WallDue(now), precise);
  }
}

void LiveHost::OnRetrace(Machine& machine) {
  Pace(machine, !polling_);
  DeliverAndCheckEnd(machine);
  if (catchingUp(machine)) return;
  TakeFrame(machine, frame_);
  const bool changed = !hasPrevious_ || !SameImage(frame_, previous_);
  frontEnd_.OnFrame(frame_, changed);
  if (changed) previous_ = frame_;
  hasPrevious_ = true;
}

void LiveHost::OnLastFrame(Machine& machine) {
  // Shown until the front end closes; it counts as no retrace.
  TakeFrame(machine, frame_);
  frontEnd_.OnLastFrame(frame_);
}

void LiveHost::OnTimeAdvanced(Machine& machine) {
  // Only the moment a frame is taken is worth a spin; what the show does between retraces is
  // seen at the next one, so a sleep is precise enough here (and the snowfall's thousands of
  // small steps a second do not keep a core busy).
  Pace(machine, false);
  polling_ = false;
  DeliverAndCheckEnd(machine);
}

void LiveHost::WaitForInput(Machine& machine) {
  DeliverAndCheckEnd(machine);
  if (machine.keyboard().keyWaiting() || machine.keyboard().breakRequested()) return;
  // Let the display run on (cursor blink, frames) until a key comes; the wait wakes early
  // when one does.
  polling_ = true;
  machine.AdvanceTo(machine.NextRetraceNs());
}

}  // namespace target
