// The newest frame, handed from the show's thread (at each retrace) to the main thread (at
// the host's vsync). Older frames the main thread had no time for are simply replaced.
#pragma once

#include <functional>
#include <mutex>

#include "target/machine/scanout.h"

namespace target {

class FrameMailbox {
 public:
  // `notify` runs on the show's thread when a frame arrives in an empty mailbox.
  explicit FrameMailbox(std::function<void()> notify = {}) : notify_(std::move(notify)) {}

  void Publish(const Frame& frame);
  // Moves the newest frame into `out`; false when none arrived since the last take.
  bool TakeNewest(Frame& out);

 private:
  std::function<void()> notify_;
  std::mutex mutex_;
  Frame newest_;
  bool fresh_ = false;
};

}  // namespace target
