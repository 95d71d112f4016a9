// The web page's host: the window's twin without SDL or threads. The show runs on the page's
// one thread and hands it back (an Asyncify yield) whenever emulated time reaches what the wall
// clock allows; the page moves that budget on at each animation frame, delivers the keys it
// queued meanwhile, and shows the newest frame taken at a retrace.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "target/machine/machine.h"
#include "target/machine/scanout.h"

namespace target {

// A keyboard event as the page queues it: the same five kinds the window knows.
struct WebKeyEvent {
  enum class Kind { kPress = 0, kRelease = 1, kKeystroke = 2, kBreak = 3, kReleaseAll = 4 };
  Kind kind;
  std::uint8_t makeCode = 0;
  bool givesKeystroke = false;
  Keystroke keystroke{0, 0};
};

void ApplyWebKeyEvent(const WebKeyEvent& event, Keyboard& keyboard);

class WebHost : public Host {
 public:
  // `yield` gives the page its turn; it returns once the budget has moved on (or a quit came).
  explicit WebHost(std::function<void()> yield) : yield_(std::move(yield)) {}

  void OnRetrace(Machine& machine) override;
  void OnLastFrame(Machine& machine) override;
  void OnTimeAdvanced(Machine& machine) override;
  void WaitForInput(Machine& machine) override;
  const Nanoseconds& timeAdvancedDue() const override { return budgetNs_; }
  // Console lines go to the page (its print hook), as headless mirrors them to stdout.
  void OnConsoleLine(std::string_view line) override;
  void OnErrorLine(std::string_view line) override;

  // The emulated time the wall clock has reached; the show runs up to it and then yields.
  void SetBudget(Nanoseconds ns) { budgetNs_ = ns; }
  Nanoseconds budget() const { return budgetNs_; }
  void Push(const WebKeyEvent& event) { events_.push_back(event); }
  void RequestQuit() { quit_ = true; }

  // The frame of the newest retrace at or before the budget, and how many retraces have passed.
  const Frame& newest() const { return newest_; }
  std::uint64_t framesTaken() const { return framesTaken_; }

 private:
  void Deliver(Machine& machine);
  void YieldUntilDue(Machine& machine);

  std::function<void()> yield_;
  Nanoseconds budgetNs_ = 0;
  std::vector<WebKeyEvent> events_;
  bool quit_ = false;
  Frame newest_;
  std::uint64_t framesTaken_ = 0;
};

}  // namespace target
