#include "target/frontends/web/web_host.h"

#include <cstdio>

#include "target/machine/machine.h"
#include "target/runner/console/console_session.h"

namespace target {

bool WebHost::Collect(LiveInput& input) {
  if (console_) console_->ApplyPosted();
  for (const KeyEvent& e : events_) input.Add(e);
  events_.clear();
  return quit_;  // a closed page ends the show as a closed window does
}

void WebHost::OnFrame(const Frame& frame, bool changed) {
  if (console_) console_->OnFrame(CurrentMachine(), frame);
  newest_ = frame;
  ++framesTaken_;
  if (changed) ++pictureChanges_;
}

void WebHost::OnLastFrame(const Frame& frame) {
  // The page keeps showing it once the show has ended; it counts as no retrace.
  newest_ = frame;
  ++pictureChanges_;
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
