/*
 * Serves a live run from the show's thread: it tells the time, waits, collects queued input and
 * passes frames on to the mailbox, with the console and recorder taking part only when set.
 */
#include "target/frontends/window/window_host.h"

#include <cstdio>

#include "target/frontends/video/live_recorder.h"
#include "target/runner/console/console_session.h"

namespace target {

WindowHost::WindowHost(InputLink& input, FrameMailbox& frames)
    : WindowHost(input, frames,
                 ClockHooks{[] { return Clock::now(); }, [&input](Clock::time_point t) { input.SleepUntil(t); }}) {}

WindowHost::WindowHost(InputLink& input, FrameMailbox& frames, ClockHooks clock)
    : input_(input), frames_(frames), clock_(std::move(clock)) {}

// Counted from the steady clock's own epoch, as WaitUntil expects of its deadlines; the value is
// no time of day.
Nanoseconds WindowHost::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.now().time_since_epoch()).count();
}

void WindowHost::WaitUntil(Nanoseconds when, bool precise) {
  // Handled before the conversion below, since kNever is a marker and not a moment to sleep until.
  if (when == Pacer::kNever) {  // halted: nothing is due until input or a change comes
    clock_.sleepUntil(clock_.now() + std::chrono::nanoseconds(kHaltedLookNs));
    return;
  }
  const Clock::time_point due{std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(when))};
  const Clock::time_point wakeAt = precise ? due - std::chrono::nanoseconds(kSpinNs) : due;
  clock_.sleepUntil(wakeAt);
  if (!precise || clock_.now() < wakeAt) return;  // woken early: input is waiting
  while (clock_.now() < due) {
  }
}

// True means quit, and leaves the queued input untaken. Otherwise posted console actions are
// applied before the keys are taken.
bool WindowHost::Collect(LiveInput& input) {
  if (input_.quitRequested()) return true;
  if (console_) console_->ApplyPosted();
  input_.TakeInto(input);
  return false;
}

void WindowHost::OnFrame(const Frame& frame, bool) {
  if (console_) console_->OnFrame(CurrentMachine(), frame);
  frames_.Publish(frame);
  if (recorder_) recorder_->OfferFrame(frame);
}

void WindowHost::OnLastFrame(const Frame& frame) {
  // Shown until the window closes. Not offered to a recording: its frames are the retraces.
  frames_.Publish(frame);
}

// Written by length, because a string_view need not end in a null character.
void WindowHost::OnErrorLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace target
