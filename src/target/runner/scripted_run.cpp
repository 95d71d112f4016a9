#include "target/runner/scripted_run.h"

#include <algorithm>

#include "target/runner/script.h"

namespace target {

std::optional<RunPlan> PlanRun(std::string_view scriptText, std::vector<Shot> shots, std::string& error) {
  RunPlan plan;
  if (!scriptText.empty()) {
    auto script = ParseScript(scriptText, error);
    if (!script) return std::nullopt;
    plan.input = std::move(script->input);
    shots.insert(shots.end(), script->shots.begin(), script->shots.end());
    plan.seeks = std::move(script->seeks);
    for (SeekStep& step : plan.seeks)
      std::stable_sort(step.shots.begin(), step.shots.end(), [](const Shot& a, const Shot& b) { return a.when < b.when; });
  }
  std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.when < b.when; });
  plan.shots = std::move(shots);
  return plan;
}

ScriptedRun::ScriptedRun(MachineConfig config, RunPlan plan, ShotSchedule::Save save,
                         std::optional<std::string> tracePath)
    : shots_(std::move(plan.shots), std::move(save)), seeks_(std::move(plan.seeks)),
      runner_(std::move(config), host_, std::move(tracePath)) {
  host_.mirrorConsole = true;
  host_.input() = std::move(plan.input);
  host_.onRetrace = [this](Machine& machine) {
    if (machine.nowNs() < catchUpTo_) return;  // the outputs already hold this stretch
    if (onRetrace) onRetrace(machine);
    shots_.OnRetrace(machine);
  };
  host_.onCaughtUp = [this](Machine& machine) {
    catchUpTo_ = 0;
    host_.mirrorConsole = true;
    (void)machine;
  };
  host_.onLastFrame = [this](Machine& machine) { shots_.OnLastFrame(machine); };
  host_.hasPendingWork = [this](const Machine&) { return shots_.pending(); };
}

void ScriptedRun::Seek() {
  if (seeks_.empty()) return;  // cannot be: only a step of the script asks for a seek
  SeekStep step = std::move(seeks_.front());
  seeks_.pop_front();
  if (beforeSeek) beforeSeek(runner_.machine());
  // The input given before the target, then the lines after the seek, then the moment the
  // run is back at the target.
  InputSchedule input;
  for (const InputEvent& e : host_.input().log())
    if (e.when < step.to) input.Add(e);
  for (const InputEvent& e : step.input.events()) input.Add(e);
  input.Add({step.to, InputEvent::Kind::kCaughtUp, {}});
  host_.input() = std::move(input);
  shots_.Replace(std::move(step.shots));
  catchUpTo_ = step.to;
  host_.mirrorConsole = false;  // the console's lines up to the target were printed once
  if (runner_.PowerOn() && onSeekPowerOn) onSeekPowerOn(runner_.machine(), step.to);
}

}  // namespace target
