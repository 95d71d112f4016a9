/*
 * Joins the live host to the show runner and carries a run's keys across a restart. RunShow gives
 * the runner Restart to call, which arms the host with the old log and powers on again.
 */
#include "target/runner/live_run.h"

#include <vector>

namespace target {

LiveRun::LiveRun(MachineConfig config, LiveFrontEnd& frontEnd, LiveHost::Calls calls,
                 std::optional<std::string> tracePath)
    : host_(frontEnd, calls), runner_(std::move(config), host_, std::move(tracePath)) {}

bool LiveRun::PowerOn() {
  if (!runner_.PowerOn()) return false;
  if (onPowerOn) onPowerOn(runner_.machine());
  return true;
}

void LiveRun::RequestRestart(Nanoseconds seekTo) {
  // Stored before the flag is raised, so the show's thread finds the new time when it sees the
  // request.
  seekTo_.store(seekTo);
  host_.RequestRestart();
}

int LiveRun::RunShow(const std::function<void()>& show) {
  return runner_.RunShow(show, [this] { Restart(); });
}

void LiveRun::Restart() {
  if (beforeRestart) beforeRestart();
  const Nanoseconds seekTo = seekTo_.load();
  std::vector<TimedKeyEvent> replay;
  for (const TimedKeyEvent& e : host_.input().log())
    if (e.when <= seekTo) replay.push_back(e);
  host_.PowerOn(std::move(replay), seekTo);
  ++restarts_;
  (void)PowerOn();  // a trace that cannot be reopened has been reported; the run goes on
}

}  // namespace target
