// Which frame each shot of a run gets: the one the display took last at or before the shot's
// time — at a retrace, or at the end of the show, when the display scans out once more what
// the show left. Shared by every front end that takes shots (headless --shot, the page's
// scripted runs), so their frames agree.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "target/machine/machine.h"
#include "target/runner/options.h"
#include "target/machine/scanout.h"

namespace target {

class ShotSchedule {
 public:
  using Save = std::function<void(const Shot&, const Frame&)>;
  // `shots` in time order; `save` receives each with its frame, in that order.
  ShotSchedule(std::vector<Shot> shots, Save save) : shots_(std::move(shots)), save_(std::move(save)) {}

  void OnRetrace(Machine& machine);
  void OnLastFrame(Machine& machine);
  // Whether shots are still to come. Those of the frame just taken are not, so that a run with
  // shots ends exactly when it would without them.
  bool pending() const { return framed_ < shots_.size(); }
  // The shots from here on (a seek's: the script's lines after it), in time order.
  void Replace(std::vector<Shot> shots) {
    shots_ = std::move(shots);
    next_ = framed_ = 0;
  }

 private:
  std::vector<Shot> shots_;
  Save save_;
  Frame frame_;
  std::size_t next_ = 0;    // the first shot not yet saved
  std::size_t framed_ = 0;  // shots before this one have their frame: frame_
};

}  // namespace target
