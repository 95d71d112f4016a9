#include "target/frontends/window/window_host.h"

#include <cstdio>

#include "target/frontends/video/live_recorder.h"

namespace target {

WindowHost::WindowHost(InputLink& input, FrameMailbox& frames)
    : WindowHost(input, frames,
                 WallPacer(WallPacer::Hooks{[] { return WallPacer::Clock::now(); },
                                            [&input](WallPacer::Clock::time_point t) { input.SleepUntil(t); }})) {}

WindowHost::WindowHost(InputLink& input, FrameMailbox& frames, WallPacer pacer)
    : input_(input), frames_(frames), pacer_(std::move(pacer)) {}

void WindowHost::DeliverAndCheckQuit(Machine& machine) {
  if (input_.quitRequested()) throw ProgramExit{255};
  if (input_.TakeInto(queue_) || !queue_.empty()) Deliver(machine);
}

void WindowHost::Deliver(Machine& machine) {
  const Nanoseconds now = machine.nowNs();
  while (!queue_.empty()) {
    const KeyEvent& e = queue_.front();
    const std::uint8_t key = e.makeCode & 0x7F;
    if (e.kind == KeyEvent::Kind::kRelease && now < pressedAt_[key] + kTapHoldNs) return;
    if (e.kind == KeyEvent::Kind::kReleaseAll && now < lastPressAt_ + kTapHoldNs) return;
    if (e.kind == KeyEvent::Kind::kPress) pressedAt_[key] = lastPressAt_ = now;
    ApplyKeyEvent(e, machine.keyboard());
    queue_.pop_front();
  }
}

void WindowHost::OnRetrace(Machine& machine) {
  DeliverAndCheckQuit(machine);
  pacer_.Pace(machine.nowNs(), !polling_);
  DeliverAndCheckQuit(machine);
  TakeFrame(machine, frame_);
  frames_.Publish(frame_);
  if (recorder_) recorder_->OfferFrame(frame_);
}

void WindowHost::OnLastFrame(Machine& machine) {
  // Shown until the window closes. Not offered to a recording: its frames are the retraces.
  TakeFrame(machine, frame_);
  frames_.Publish(frame_);
}

void WindowHost::OnTimeAdvanced(Machine& machine) {
  DeliverAndCheckQuit(machine);
  // Only the moment a frame is taken is worth a spin; what the show does between retraces is
  // seen at the next one, so a sleep is precise enough here (and the snowfall's thousands of
  // small steps a second do not keep a core busy).
  pacer_.Pace(machine.nowNs(), false);
  polling_ = false;
  DeliverAndCheckQuit(machine);
}

void WindowHost::WaitForInput(Machine& machine) {
  DeliverAndCheckQuit(machine);
  if (machine.keyboard().keyWaiting() || machine.keyboard().breakRequested()) return;
  // Let the display run on (cursor blink, frames) until a key comes; the pacer's sleep wakes
  // early when one does.
  polling_ = true;
  machine.AdvanceTo(machine.NextRetraceNs());
}

void WindowHost::OnKeyboardIdle(Machine&) { polling_ = true; }

void WindowHost::OnErrorLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace target
