// Keyboard events at given emulated times, fed to the machine as time passes.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "target/machine/costs.h"
#include "target/runner/keymap.h"

namespace target {

class Machine;

struct InputEvent {
  // kSeek: the run seeks to seekTo (a script's "seek"); kCaughtUp: a run that seeked is back
  // at the moment it went to.
  enum class Kind { kPress, kRelease, kBreak, kQuit, kSeek, kCaughtUp };
  Nanoseconds when;
  Kind kind;
  KeyStroke key{};
  Nanoseconds seekTo = 0;
};

class InputSchedule {
 public:
  // Keeps the events in time order; an event joins after those of its own moment.
  void Add(InputEvent event);
  void AddTap(Nanoseconds when, const KeyStroke& key, Nanoseconds holdNs = 50 * kNanosecondsPerMillisecond);
  // Each character a press and a release, 30 ms apart, from `when` on; returns the time after.
  Nanoseconds AddTyping(Nanoseconds when, std::string_view text);

  // Applies every event due by the machine's time. A quit ends the program like closing the
  // window (exit code 255).
  void DeliverDue(Machine& machine);
  bool empty() const { return events_.empty(); }
  const std::deque<InputEvent>& events() const { return events_; }
  Nanoseconds nextTime() const { return events_.front().when; }
  // The time of the next event, or the end of time when none is left; it stays at one
  // address, so the machine can watch it on every advance.
  const Nanoseconds& nextDue() const { return nextDue_; }
  // The time of the last event ever scheduled (0 for none), at one address like nextDue().
  const Nanoseconds& lastDue() const { return lastDue_; }
  // Events delivered so far.
  std::uint64_t delivered() const { return delivered_; }
  // The key events delivered so far, in order (what a seek keeps of the run's input).
  const std::vector<InputEvent>& log() const { return log_; }
  // A seek that came due (DeliverDue then stops), and whether a kCaughtUp came; each read once.
  std::optional<Nanoseconds> TakeSeek() { return std::exchange(seek_, std::nullopt); }
  bool TakeCaughtUp() { return std::exchange(caughtUp_, false); }

 private:
  static constexpr Nanoseconds kNever = std::numeric_limits<Nanoseconds>::max();
  std::deque<InputEvent> events_;
  Nanoseconds nextDue_ = kNever;
  Nanoseconds lastDue_ = 0;
  std::uint64_t delivered_ = 0;
  std::vector<InputEvent> log_;
  std::optional<Nanoseconds> seek_;
  bool caughtUp_ = false;
};

}  // namespace target
