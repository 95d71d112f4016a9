// One run of the show, whatever the front end: powers the machine on with its options, opens
// the trace, runs the show with the machine's exit handling, and ends the run (the display's
// last scan-out, the sound flushed and stopped, the console mirror flushed, the trace closed).
// Every front end's run starts and ends here, so what a run must do at its edges is done once.
//
// The host decides how input comes and how time runs: a script's (ScriptedRun: headless, the
// page's scripted runs) or a viewer's (LiveRun: the window, the page).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "target/machine/machine.h"

namespace target {

class ShowRunner {
 public:
  ShowRunner(MachineConfig config, Host& host, std::optional<std::string> tracePath = std::nullopt);
  ~ShowRunner();

  // A fresh machine from power-on (the one before, if any, is gone). False, with the reason on
  // stderr, when the trace cannot be written.
  [[nodiscard]] bool PowerOn();
  Machine& machine() { return *machine_; }
  const MachineConfig& config() const { return config_; }

  // Runs the show on the machine: the code it ended with (0 when it returned, ProgramExit's,
  // kExitInternal for anything else thrown, with the reason on stderr), after the display's
  // last scan-out. A ShowRestart thrown by the host runs `restart` (which powers on again)
  // and the show from its beginning.
  int RunShow(const std::function<void()>& show, const std::function<void()>& restart = {});

  // The end of the run after RunShow: the sound flushed and stopped, the console mirror
  // flushed, the trace closed (one that could not be written whole is removed). Returns
  // `code`, or kExitCannotWrite for a run that ended well but whose trace is not whole.
  int Finish(int code);

 private:
  MachineConfig config_;
  Host& host_;
  std::optional<std::string> tracePath_;
  std::unique_ptr<Machine> machine_;
};

}  // namespace target
