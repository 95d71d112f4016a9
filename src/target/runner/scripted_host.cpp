/*
 * Feeds scheduled input to the machine as emulated time passes, and ends the run by exception when
 * no more can come. Retraces, time advances and key waits all deliver through Deliver; a blocking
 * key read and long idle polling both finish in EndForLackOfInput.
 */
#include "target/runner/scripted_host.h"

#include <cerrno>
#include <cstdio>

#include "target/runner/live_host.h"  // ShowRestart

namespace target {

void ScriptedHost::Deliver(Machine& machine) {
  input_.DeliverDue(machine);
  // A seek leaves by exception, so neither the caught-up callback nor the retrace hook runs after
  // it.
  if (input_.TakeSeek()) throw ShowRestart{};
  if (input_.TakeCaughtUp() && onCaughtUp) onCaughtUp(machine);
}

void ScriptedHost::OnRetrace(Machine& machine) {
  Deliver(machine);
  if (onRetrace) onRetrace(machine);
}

void ScriptedHost::OnTimeAdvanced(Machine& machine) { Deliver(machine); }

void ScriptedHost::WaitForInput(Machine& machine) {
  if (input_.empty()) {
    // While other work is pending, each call moves time on by 1 ms instead of ending the run.
    if (hasPendingWork && hasPendingWork(machine)) {
      machine.Advance(kNanosecondsPerMillisecond);
      return;
    }
    EndForLackOfInput(machine, "waits for a key at");
  }
  // Nothing happens until the next scripted event: go straight there.
  machine.AdvanceTo(input_.nextTime());
  Deliver(machine);
}

void ScriptedHost::OnKeyboardIdle(Machine& machine) {
  if (!NothingToCome(machine)) {
    idleSinceNs_ = -1;
    return;
  }
  const Nanoseconds now = machine.nowNs();
  // Polls every 0.5 s from 10.0 s end the run at 15.0 s; a poll at 10.0 s followed by one at 11.2
  // s starts the count again at 11.2 s.
  if (idleSinceNs_ < 0 || now - lastIdlePollNs_ > kIdlePollGapNs || input_.delivered() != deliveredAtIdlePoll_)
    idleSinceNs_ = now;
  lastIdlePollNs_ = now;
  deliveredAtIdlePoll_ = input_.delivered();
  static_assert(kIdlePollingEndsRunNs == 5 * kNanosecondsPerSecond, "the message names the span");
  if (now - idleSinceNs_ >= kIdlePollingEndsRunNs) EndForLackOfInput(machine, "has polled the keyboard in vain for 5 s at");
}

void ScriptedHost::EndForLackOfInput(Machine& machine, const char* what) {
  machine.console().FlushMirrorIfPending();
  std::fprintf(stderr, "xmas93: the show %s %.3f s and the script has no more input\n", what,
               static_cast<double>(machine.nowNs()) / kNanosecondsPerSecond);
  throw ProgramExit{kExitScriptExhausted};
}

void ScriptedHost::OnConsoleLine(std::string_view line) {
  if (!mirrorConsole) return;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  if (std::fflush(stdout) != 0 && consoleWriteError == 0) consoleWriteError = errno;
}

void ScriptedHost::OnErrorLine(std::string_view line) {
  if (!mirrorConsole) return;
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace target
