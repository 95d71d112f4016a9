/*
 * Feeds scheduled input to the machine as emulated time moves, and ends the run when the show
 * needs a key that neither the schedule nor pending work leaves a reason to wait for.
 */
#include "target/headless/headless_host.h"

#include <cstdio>

namespace target {

void HeadlessHost::OnRetrace(Machine& machine) {
  input_.DeliverDue(machine);
  if (onRetrace) onRetrace(machine);
}

void HeadlessHost::OnTimeAdvanced(Machine& machine) { input_.DeliverDue(machine); }

void HeadlessHost::WaitForInput(Machine& machine) {
  if (input_.empty()) {
    if (hasPendingWork && hasPendingWork(machine)) {
      // Returns without a key after one millisecond, so the next call asks about the pending work
      // afresh.
      machine.Advance(kNanosecondsPerMillisecond);
      return;
    }
    // Throws, so nextTime() below never reads the front of an empty queue.
    EndForLackOfInput(machine);
  }
  // Nothing happens until the next scripted event: go straight there.
  machine.AdvanceTo(input_.nextTime());
  // AdvanceTo does nothing for an event already due, so this call still applies it.
  input_.DeliverDue(machine);
}

void HeadlessHost::OnKeyboardIdle(Machine& machine) {
  if (input_.empty() && !(hasPendingWork && hasPendingWork(machine))) EndForLackOfInput(machine);
}

void HeadlessHost::EndForLackOfInput(Machine& machine) {
  machine.console().FlushMirrorIfPending();
  std::fprintf(stderr, "xmas93: the show waits for a key at %.3f s and the script has no more input\n",
               static_cast<double>(machine.nowNs()) / kNanosecondsPerSecond);
  throw ProgramExit{kExitScriptExhausted};
}

void HeadlessHost::OnConsoleLine(std::string_view line) {
  if (!mirrorConsole) return;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void HeadlessHost::OnErrorLine(std::string_view line) {
  if (!mirrorConsole) return;
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace target
