/*
 * Events wait in a queue sorted by time, and nextDue_ mirrors the time at its front. DeliverDue
 * takes off those that the machine's clock has reached and turns them into keyboard calls, a
 * program exit or flags. A seek holds up delivery until TakeSeek collects it.
 */
#include "target/runner/input_schedule.h"

#include <algorithm>

#include "target/machine/machine.h"

namespace target {

void InputSchedule::Add(InputEvent event) {
  const auto later = std::upper_bound(events_.begin(), events_.end(), event.when,
                                      [](Nanoseconds when, const InputEvent& e) { return when < e.when; });
  events_.insert(later, event);
  // Read again from the front, since the new event may now be the earliest.
  nextDue_ = events_.front().when;
  lastDue_ = std::max(lastDue_, event.when);
}

void InputSchedule::AddTap(Nanoseconds when, const KeyStroke& key, Nanoseconds holdNs) {
  Add({when, InputEvent::Kind::kPress, key});
  Add({when + holdNs, InputEvent::Kind::kRelease, key});
}

Nanoseconds InputSchedule::AddTyping(Nanoseconds when, std::string_view text) {
  constexpr Nanoseconds kStep = 30 * kNanosecondsPerMillisecond;
  for (const char ch : text) {
    const auto key = KeyForCharacter(ch);
    // A character without a key takes no time. "ab" from 0 is pressed at 0 and 60 ms, released at
    // 30 and 90, and 120 is returned.
    if (!key) continue;
    Add({when, InputEvent::Kind::kPress, *key});
    when += kStep;
    Add({when, InputEvent::Kind::kRelease, *key});
    when += kStep;
  }
  return when;
}

void InputSchedule::DeliverDue(Machine& machine) {
  Keyboard& kb = machine.keyboard();
  while (!seek_ && !events_.empty() && events_.front().when <= machine.nowNs()) {
    // Copied because pop_front destroys the original; the bookkeeping comes before the switch, so
    // it is complete even when a quit throws.
    const InputEvent e = events_.front();
    events_.pop_front();
    nextDue_ = events_.empty() ? kNever : events_.front().when;
    ++delivered_;
    if (e.kind == InputEvent::Kind::kPress || e.kind == InputEvent::Kind::kRelease || e.kind == InputEvent::Kind::kBreak)
      log_.push_back(e);
    switch (e.kind) {
      case InputEvent::Kind::kPress:
        // Shift goes down before its key and comes up after it, so the key is shifted throughout.
        if (e.key.shift) kb.Press(scan::kLeftShift, false, {});
        kb.Press(e.key.makeCode, e.key.givesKeystroke, e.key.keystroke);
        break;
      case InputEvent::Kind::kRelease:
        kb.Release(e.key.makeCode);
        if (e.key.shift) kb.Release(scan::kLeftShift);
        break;
      case InputEvent::Kind::kBreak:
        kb.RequestBreak(scan::kBreak, {0, 0});
        kb.Release(scan::kBreak);
        break;
      case InputEvent::Kind::kQuit:
        throw ProgramExit{255};
      case InputEvent::Kind::kSeek:
        seek_ = e.seekTo;
        break;
      case InputEvent::Kind::kCaughtUp:
        caughtUp_ = true;
        break;
    }
  }
}

}  // namespace target
