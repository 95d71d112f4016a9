// The keys of a live run (the window, the page) on their way to the machine.
//
// A key released less than a frame after its press (a quick tap; remote desktops, VNC and
// `xdotool key` send them so, and a browser may deliver both in one turn) stays down until a
// frame has passed since the press, so a scene that polls the controller once a frame sees it.
// What came after the release waits behind it, so port 60h still shows the codes in the order
// they were sent.
//
// Every event is kept with the emulated time it reached the machine: the run's input, which a
// replay from power-on applies again at the same moments (the console's pause, step and seek
// rest on that).
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <vector>

#include "target/machine/machine.h"
#include "target/runner/key_event.h"

namespace target {

class LiveInput {
 public:
  // The least time a press is held before its release reaches the machine: one refresh of
  // the slower of the two display modes.
  static constexpr Nanoseconds kTapHoldNs =
      std::max(kGraphicsRefresh.periodNumerator / kGraphicsRefresh.periodDenominator,
               kTextRefresh.periodNumerator / kTextRefresh.periodDenominator) + 1;

  void Add(const KeyEvent& event) { queue_.push_back(event); }
  bool pending() const { return !queue_.empty() || next_ < replay_.size(); }

  // Applies what is due at the machine's time: first the replayed events up to now, then the
  // viewer's queue under the tap-hold rule.
  void Deliver(Machine& machine);

  // The events that reached the machine so far, in order.
  const std::vector<TimedKeyEvent>& log() const { return log_; }
  // Starts afresh for a run from power-on that applies `events` (a log) at their times before
  // anything the viewer sends; the log begins again with them as they are applied.
  void Replay(std::vector<TimedKeyEvent> events);
  // The time of the next replayed event, or kNever when none is left.
  Nanoseconds nextReplayNs() const { return next_ < replay_.size() ? replay_[next_].when : kNever; }

  static constexpr Nanoseconds kNever = std::numeric_limits<Nanoseconds>::max();

 private:
  void Apply(const KeyEvent& event, Machine& machine);

  std::deque<KeyEvent> queue_;        // from the viewer, not yet applied
  std::vector<TimedKeyEvent> replay_;
  std::size_t next_ = 0;              // the first replayed event not yet applied
  std::vector<TimedKeyEvent> log_;
  Nanoseconds pressedAt_[128] = {};   // emulated time of each key's last press
  Nanoseconds lastPressAt_ = 0;
};

}  // namespace target
