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
  }
  std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.when < b.when; });
  plan.shots = std::move(shots);
  return plan;
}

ScriptedRun::ScriptedRun(MachineConfig config, RunPlan plan, ShotSchedule::Save save,
                         std::optional<std::string> tracePath)
    : shots_(std::move(plan.shots), std::move(save)), runner_(std::move(config), host_, std::move(tracePath)) {
  host_.mirrorConsole = true;
  host_.input() = std::move(plan.input);
  host_.onRetrace = [this](Machine& machine) {
    if (onRetrace) onRetrace(machine);
    shots_.OnRetrace(machine);
  };
  host_.onLastFrame = [this](Machine& machine) { shots_.OnLastFrame(machine); };
  host_.hasPendingWork = [this](const Machine&) { return shots_.pending(); };
}

}  // namespace target
