#include "target/runner/console/console_session.h"

#include "target/machine/machine.h"

namespace target {

void ConsoleSession::Post(ConsoleAction action) {
  const std::lock_guard lock(mutex_);
  posted_.push_back(action);
  // What only the drawing shows takes effect at once, also while the show's thread sleeps.
  if (action == ConsoleAction::kToggleHelp || action == ConsoleAction::kToggleConsole) {
    posted_.pop_back();
    controls_.Do(action, shown_, *this);
  }
  ++changes_;
}

void ConsoleSession::ApplyPosted() {
  std::vector<ConsoleAction> actions;
  ConsoleView shown;
  {
    const std::lock_guard lock(mutex_);
    if (posted_.empty()) return;
    actions.swap(posted_);
    shown = shown_;
  }
  for (const ConsoleAction a : actions) {
    const std::lock_guard lock(mutex_);
    seekTo_.reset();
    controls_.Do(a, shown, *this);
    // Until the run's next frame, the next key counts from where this one is going: five
    // presses back go five steps back.
    ++changes_;
    if (seekTo_) {
      shown.nowNs = shown_.nowNs = *seekTo_;
      shown.nextRetraceNs = shown_.nextRetraceNs = *seekTo_;
    }
  }
}

void ConsoleSession::OnFrame(const Machine& machine, const Frame& frame) {
  ConsoleView view = ReadConsoleView(machine, frame, false);
  const std::lock_guard lock(mutex_);
  controls_.Learn(machine.progress().chapters(), view.nowNs);
  shown_ = std::move(view);
  ++changes_;
}

ConsoleView ConsoleSession::View(std::span<const HostKeyHelp> help) const {
  const std::lock_guard lock(mutex_);
  ConsoleView view = shown_;
  controls_.Decorate(view, help);
  return view;
}

bool ConsoleSession::visible() const {
  const std::lock_guard lock(mutex_);
  return controls_.consoleShown() || controls_.helpShown();
}

Nanoseconds ConsoleSession::shownNs() const {
  const std::lock_guard lock(mutex_);
  return shown_.nowNs;
}

}  // namespace target
