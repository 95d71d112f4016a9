// What the window's main thread hands the show's thread: key events in the order they came,
// and the request to end (the window closed). The show's thread sleeps on it while it paces,
// so a key or a close wakes it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "target/machine/keyboard.h"
#include "target/runner/key_event.h"
#include "target/runner/live_input.h"

namespace target {

class InputLink {
 public:
  void Push(const KeyEvent& event);
  void RequestQuit();
  // Wakes a sleeping show thread without an event (the console has work for it).
  void Wake();
  bool quitRequested() const { return quit_.load(); }

  // Applies every queued event to the keyboard; true when there were any.
  bool DeliverTo(Keyboard& keyboard);
  // Hands every queued event to `input`; true when there were any.
  bool TakeInto(LiveInput& input);
  // Sleeps until `when`, or less when an event or the quit request arrives.
  void SleepUntil(std::chrono::steady_clock::time_point when);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<KeyEvent> events_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> pending_{false};  // events_ is not empty: lets the hot path skip the lock
  bool woken_ = false;
};

}  // namespace target
