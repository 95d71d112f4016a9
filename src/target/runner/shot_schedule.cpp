#include "target/runner/shot_schedule.h"

namespace target {

void ShotSchedule::OnRetrace(Machine& machine) {
  // A shot is saved at the scan-out after its time, with the frame taken before it.
  while (next_ < framed_) save_(shots_[next_++], frame_);
  const Nanoseconds nextRetrace = machine.NextRetraceNs();
  if (next_ >= shots_.size() || shots_[next_].when >= nextRetrace) return;
  TakeFrame(machine, frame_);
  while (framed_ < shots_.size() && shots_[framed_].when < nextRetrace) ++framed_;
}

void ShotSchedule::OnLastFrame(Machine& machine) {
  while (next_ < framed_ && shots_[next_].when < machine.nowNs()) save_(shots_[next_++], frame_);
  if (next_ >= shots_.size()) return;
  TakeFrame(machine, frame_);  // for every shot at or after the end
  while (next_ < shots_.size()) save_(shots_[next_++], frame_);
}

}  // namespace target
