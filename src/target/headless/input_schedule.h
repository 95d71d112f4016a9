// Keyboard events at given emulated times, fed to the machine as time passes.
#pragma once

#include <cstdint>
#include <deque>

#include "target/costs.h"
#include "target/keymap.h"

namespace target {

class Machine;

struct InputEvent {
  enum class Kind { kPress, kRelease, kBreak, kQuit };
  Nanoseconds when;
  Kind kind;
  KeyStroke key{};
};

class InputSchedule {
 public:
  // Events must be added in ascending time.
  void Add(InputEvent event) { events_.push_back(event); }
  void AddTap(Nanoseconds when, const KeyStroke& key, Nanoseconds holdNs = 50 * kNanosecondsPerMillisecond);
  // Each character a press and a release, 30 ms apart, from `when` on; returns the time after.
  Nanoseconds AddTyping(Nanoseconds when, std::string_view text);

  // Applies every event due by the machine's time. A quit ends the program like closing the
  // window (exit code 255).
  void DeliverDue(Machine& machine);
  bool empty() const { return events_.empty(); }
  Nanoseconds nextTime() const { return events_.front().when; }

 private:
  std::deque<InputEvent> events_;
};

}  // namespace target
