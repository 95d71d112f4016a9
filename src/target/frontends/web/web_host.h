// The page's side of a live run: the show runs on the page's one thread and hands it back (an
// Asyncify yield) whenever emulated time reaches what the page's clock allows. At each
// animation frame the page gives the clock, the keys it queued meanwhile and its visibility,
// and shows the newest frame when its picture changed. The run itself (tap hold, pacing,
// re-basing, the end) is the runner's, as in the window.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "target/machine/scanout.h"
#include "target/runner/live_host.h"

namespace target {

class ConsoleSession;

class WebHost : public LiveFrontEnd {
 public:
  // `yield` gives the page its turn; it returns once the page has moved the clock on (or a
  // quit came).
  explicit WebHost(std::function<void()> yield) : yield_(std::move(yield)) {}

  Nanoseconds Now() override { return clockNs_; }
  void WaitUntil(Nanoseconds, bool) override { yield_(); }
  bool Collect(LiveInput& input) override;
  void OnFrame(const Frame& frame, bool changed) override;
  void OnLastFrame(const Frame& frame) override;
  // Console lines go to the page (its print hook), as headless mirrors them to stdout.
  void OnConsoleLine(std::string_view line) override;
  void OnErrorLine(std::string_view line) override;

  // The page's clock (performance.now()), in nanoseconds.
  void SetClock(Nanoseconds ns) { clockNs_ = ns; }
  void Push(const KeyEvent& event) { events_.push_back(event); }
  void RequestQuit() { quit_ = true; }
  // The viewer's console: what the page posted carried out where input is collected, each
  // frame's view kept.
  void SetConsole(ConsoleSession* console) { console_ = console; }

  // The frame of the newest retrace the clock has reached (or the last scan-out), how many
  // retraces have passed, and how many times the picture changed: the page draws only then.
  const Frame& newest() const { return newest_; }
  std::uint64_t framesTaken() const { return framesTaken_; }
  std::uint64_t pictureChanges() const { return pictureChanges_; }

 private:
  std::function<void()> yield_;
  Nanoseconds clockNs_ = 0;
  std::vector<KeyEvent> events_;
  bool quit_ = false;
  ConsoleSession* console_ = nullptr;
  Frame newest_;
  std::uint64_t framesTaken_ = 0;
  std::uint64_t pictureChanges_ = 0;
};

}  // namespace target
