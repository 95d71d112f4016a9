// The window front end's host, on the show's thread: delivers the keys the main thread
// queued, paces emulated time to the wall clock, hands each retrace's frame to the main
// thread, and ends the show at once when the window closes (as a break does: 255).
//
// A key released less than a frame after its press (a quick tap; remote desktops, VNC and
// `xdotool key` send them so) stays down until a frame has passed since the press, so a scene
// that polls the controller once a frame sees it. What came after the release waits behind
// it, so port 60h still shows the codes in the order they were sent.
#pragma once

#include <algorithm>
#include <deque>

#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/frontends/window/frame_mailbox.h"
#include "target/frontends/window/input_link.h"
#include "target/frontends/window/wall_pacer.h"

namespace target {

class LiveRecorder;

class WindowHost : public Host {
 public:
  WindowHost(InputLink& input, FrameMailbox& frames);
  WindowHost(InputLink& input, FrameMailbox& frames, WallPacer pacer);

  void OnRetrace(Machine& machine) override;
  void OnLastFrame(Machine& machine) override;
  void OnTimeAdvanced(Machine& machine) override;
  void WaitForInput(Machine& machine) override;
  void OnKeyboardIdle(Machine& machine) override;
  void OnErrorLine(std::string_view line) override;

  const WallPacer& pacer() const { return pacer_; }

  // The least time a press is held before its release reaches the machine: one refresh of
  // the slower of the two display modes.
  static constexpr Nanoseconds kTapHoldNs =
      std::max(kGraphicsRefresh.periodNumerator / kGraphicsRefresh.periodDenominator,
               kTextRefresh.periodNumerator / kTextRefresh.periodDenominator) + 1;
  // Each retrace's frame also goes to the recorder (which takes it only while it records).
  void SetRecorder(LiveRecorder* recorder) { recorder_ = recorder; }

 private:
  void DeliverAndCheckQuit(Machine& machine);
  void Deliver(Machine& machine);

  InputLink& input_;
  FrameMailbox& frames_;
  WallPacer pacer_;
  LiveRecorder* recorder_ = nullptr;
  Frame frame_;
  std::deque<KeyEvent> queue_;        // taken from the input link, not yet applied
  Nanoseconds pressedAt_[128] = {};   // emulated time of each key's last press
  Nanoseconds lastPressAt_ = 0;
  // The show polled an empty keyboard since the last pacing: nothing is timed to the moment,
  // so the pacer sleeps without spinning (a polling loop must not burn a core).
  bool polling_ = false;
};

}  // namespace target
