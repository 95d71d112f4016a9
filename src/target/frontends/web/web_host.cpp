#include "target/frontends/web/web_host.h"

#include <cstdio>

namespace target {

void ApplyWebKeyEvent(const WebKeyEvent& e, Keyboard& keyboard) {
  switch (e.kind) {
    case WebKeyEvent::Kind::kPress:
      keyboard.Press(e.makeCode, e.givesKeystroke, e.keystroke);
      break;
    case WebKeyEvent::Kind::kRelease:
      keyboard.Release(e.makeCode);
      break;
    case WebKeyEvent::Kind::kKeystroke:
      keyboard.AddKeystroke(e.keystroke);
      break;
    case WebKeyEvent::Kind::kBreak:
      keyboard.RequestBreak(e.makeCode, e.keystroke);
      break;
    case WebKeyEvent::Kind::kReleaseAll:
      keyboard.ReleaseAll();
      break;
  }
}

void WebHost::Deliver(Machine& machine) {
  // A closed page ends the show as a closed window does.
  if (quit_) throw ProgramExit{255};
  for (const WebKeyEvent& e : events_) ApplyWebKeyEvent(e, machine.keyboard());
  events_.clear();
}

void WebHost::YieldUntilDue(Machine& machine) {
  // Strictly past the budget: a retrace exactly at it is due, and its frame belongs to this turn.
  while (machine.nowNs() > budgetNs_ && !quit_) yield_();
  Deliver(machine);
}

void WebHost::OnRetrace(Machine& machine) {
  // As the window's pacer: the frame is taken once its moment has come on the wall clock.
  YieldUntilDue(machine);
  TakeFrame(machine, newest_);
  ++framesTaken_;
}

void WebHost::OnLastFrame(Machine& machine) {
  // The page keeps showing it once the show has ended; it counts as no retrace.
  TakeFrame(machine, newest_);
}

void WebHost::OnTimeAdvanced(Machine& machine) { YieldUntilDue(machine); }

void WebHost::WaitForInput(Machine& machine) {
  Deliver(machine);
  if (machine.keyboard().keyWaiting() || machine.keyboard().breakRequested()) return;
  // The display runs on (the cursor blinks) until the page brings a key.
  machine.AdvanceTo(machine.NextRetraceNs());
}

void WebHost::OnConsoleLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void WebHost::OnErrorLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace target
