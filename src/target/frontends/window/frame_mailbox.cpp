/*
 * Holds one frame and a freshness flag under a mutex: publishing overwrites the frame, taking it
 * clears the flag.
 */
#include "target/frontends/window/frame_mailbox.h"

namespace target {

void FrameMailbox::Publish(const Frame& frame) {
  bool wasEmpty;
  {
    const std::lock_guard lock(mutex_);
    newest_ = frame;
    wasEmpty = !fresh_;
    fresh_ = true;
  }
  // Runs after the lock is released, so the callback may take the frame itself without deadlock.
  if (wasEmpty && notify_) notify_();
}

bool FrameMailbox::TakeNewest(Frame& out) {
  const std::lock_guard lock(mutex_);
  if (!fresh_) return false;
  out = newest_;
  fresh_ = false;
  return true;
}

}  // namespace target
