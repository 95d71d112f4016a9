// A run from a script (headless, the page's scripted runs): the script's input at its emulated
// times, time running free, and the shots taken at the scan-outs their times fall on. With the
// same script every front end that runs it this way gives the same frames and samples.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "target/runner/script.h"
#include "target/runner/scripted_host.h"
#include "target/runner/input_schedule.h"
#include "target/runner/options.h"
#include "target/runner/shot_schedule.h"
#include "target/runner/show_runner.h"

namespace target {

// What a scripted run is asked to do: the input, and every shot in time order.
struct RunPlan {
  InputSchedule input;
  std::vector<Shot> shots;
  std::deque<SeekStep> seeks;  // the script's seeks, each with the lines after it
};

// The plan of a script's text (empty: no input) and the shots asked besides it: the shots of
// one moment keep the order they were asked in, those given apart first. On a bad script
// returns nullopt with "line N: why" in `error`.
std::optional<RunPlan> PlanRun(std::string_view scriptText, std::vector<Shot> shots, std::string& error);

class ScriptedRun {
 public:
  // `save` receives each shot with its frame, in time order.
  ScriptedRun(MachineConfig config, RunPlan plan, ShotSchedule::Save save,
              std::optional<std::string> tracePath = std::nullopt);

  [[nodiscard]] bool PowerOn() { return runner_.PowerOn(); }
  Machine& machine() { return runner_.machine(); }
  ScriptedHost& host() { return host_; }
  // Extra work at each retrace, before the shots of the moment (a stop signal's check, a
  // video's frames, a yield); it may end the run (ProgramExit) before they are taken. Not
  // while a seek catches up.
  std::function<void(Machine&)> onRetrace;
  // A seek: before the machine is let go (the outputs take what is due), and once the machine
  // that catches up to the target is on (the outputs go on from the target).
  std::function<void(Machine&)> beforeSeek;
  std::function<void(Machine&, Nanoseconds target)> onSeekPowerOn;

  int RunShow(const std::function<void()>& show) {
    return runner_.RunShow(show, [this] { Seek(); });
  }
  int Finish(int code) { return runner_.Finish(code); }

 private:
  void Seek();

  ScriptedHost host_;
  ShotSchedule shots_;
  std::deque<SeekStep> seeks_;
  Nanoseconds catchUpTo_ = 0;  // a seek's target while the run catches up to it
  ShowRunner runner_;
};

}  // namespace target
