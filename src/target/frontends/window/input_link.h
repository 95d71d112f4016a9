// What the window's main thread hands the show's thread: key events in the order they came,
// and the request to end (the window closed). The show's thread sleeps on it while it paces,
// so a key or a close wakes it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "target/machine/keyboard.h"
#include "target/runner/key_event.h"

namespace target {

class InputLink {
 public:
  void Push(const KeyEvent& event);
  void RequestQuit();
  bool quitRequested() const { return quit_.load(); }

  // Applies every queued event to the keyboard; true when there were any.
  bool DeliverTo(Keyboard& keyboard);
  // Moves every queued event to the end of `out`; true when there were any.
  bool TakeInto(std::deque<KeyEvent>& out);
  // Sleeps until `when`, or less when an event or the quit request arrives.
  void SleepUntil(std::chrono::steady_clock::time_point when);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<KeyEvent> events_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> pending_{false};  // events_ is not empty: lets the hot path skip the lock
};

}  // namespace target
