/*
 * Queues key events under a mutex and wakes the show's thread through a condition variable. Push,
 * RequestQuit and Wake change the state under the lock and notify after it; DeliverTo or TakeInto
 * empties the queue.
 */
#include "target/frontends/window/input_link.h"

namespace target {

void InputLink::Push(const KeyEvent& event) {
  {
    const std::lock_guard lock(mutex_);
    events_.push_back(event);
    pending_.store(true);
  }
  wake_.notify_all();
}

void InputLink::RequestQuit() {
  {
    const std::lock_guard lock(mutex_);
    quit_.store(true);
  }
  wake_.notify_all();
}

void InputLink::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

bool InputLink::DeliverTo(Keyboard& keyboard) {
  if (!pending_.load()) return false;
  std::vector<KeyEvent> due;
  {
    const std::lock_guard lock(mutex_);
    // Swapping keeps the lock short: the events are applied without blocking Push.
    due.swap(events_);
    pending_.store(false);
  }
  for (const KeyEvent& e : due) ApplyKeyEvent(e, keyboard);
  return true;
}

bool InputLink::TakeInto(LiveInput& input) {
  if (!pending_.load()) return false;
  const std::lock_guard lock(mutex_);
  for (const KeyEvent& e : events_) input.Add(e);
  events_.clear();
  pending_.store(false);
  return true;
}

void InputLink::SleepUntil(std::chrono::steady_clock::time_point when) {
  std::unique_lock lock(mutex_);
  // The predicate also sees what was set before the wait began, so an early wake is not lost.
  // Undelivered events make this return at once.
  wake_.wait_until(lock, when, [this] { return quit_.load() || !events_.empty() || woken_; });
  woken_ = false;
}

}  // namespace target
