/*
 * Turns stop signals into a flag the run can poll: the constructor installs the handler and saves
 * the old actions, the handler records the first signal, and the destructor puts the actions back.
 */
#include "target/runner/stop_signals.h"

namespace target {
namespace {

// The handler can interrupt any instruction, so it shares only this type, which the language lets
// a handler write.
volatile std::sig_atomic_t gPending = 0;

void OnStopSignal(int signal) {
  if (gPending != 0) {  // asked twice: nothing noticed the first, so end now
    std::signal(signal, SIG_DFL);
    // The signal is blocked inside its own handler, so the default action strikes once this
    // returns.
    std::raise(signal);
    return;
  }
  gPending = signal;
}

}  // namespace

StopSignals::StopSignals(std::initializer_list<int> signals, bool ignorePipe) {
  gPending = 0;
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a write or wait in progress goes on; the run looks soon enough
  for (const int signal : signals) {
    Saved saved{signal, {}};
    if (::sigaction(signal, &action, &saved.action) == 0) saved_.push_back(saved);
  }
  if (ignorePipe) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    Saved saved{SIGPIPE, {}};
    if (::sigaction(SIGPIPE, &ignore, &saved.action) == 0) saved_.push_back(saved);
  }
}

StopSignals::~StopSignals() {
  // Newest first, so a signal saved twice ends with its oldest action.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) ::sigaction(it->signal, &it->action, nullptr);
}

int StopSignals::Pending() { return gPending; }

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "SIGPIPE";
    default: return "a signal";
  }
}

}  // namespace target
