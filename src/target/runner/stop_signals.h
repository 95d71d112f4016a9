// Signals that end a run early: SIGINT, SIGTERM, SIGHUP (a closed terminal). Left at their
// default they end the process where it stands, leaving the scratch directory, a video's
// temporary files and a WAV whose header still says 0 bytes. Caught, each becomes a request
// that the run notices at its next retrace (headless) or loop turn (the window) and ends as a
// run ends: outputs finished, temporaries removed. A second signal of the kind, while the
// first is not yet noticed, ends the process at once, for a run stuck where nothing notices.
#pragma once

#include <csignal>
#include <initializer_list>
#include <vector>

namespace target {

class StopSignals {
 public:
  // Catches these signals until destroyed; `ignorePipe` also ignores SIGPIPE, so that a
  // reader that goes away (stdout into `head`) makes writes fail instead of killing the run.
  StopSignals(std::initializer_list<int> signals, bool ignorePipe);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked the run to stop, or 0.
  static int Pending();
  // The conventional exit code of a run ended by `signal`: 128 + its number.
  static int ExitCode(int signal) { return 128 + signal; }

 private:
  struct Saved {
    int signal;
    struct sigaction action;
  };
  std::vector<Saved> saved_;
};

// "SIGINT", "SIGTERM", "SIGHUP", "SIGPIPE", else "a signal".
const char* SignalName(int signal);

}  // namespace target
