// Headless scripts: one action a line, "SECONDS ACTION [ARG]", emulated seconds from power-on,
// ascending; "#" starts a comment.
//   type TEXT      each character a press and release, 30 ms apart (\n Enter, \e ESC, \\ \)
//   press KEY, release KEY, tap KEY (released 50 ms after the press)
//   break          Ctrl-Break
//   quit           as closing the window
//   shot FILE.png  the frame current at that time
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "target/runner/input_schedule.h"
#include "target/runner/options.h"

namespace target {

struct Script {
  InputSchedule input;
  std::vector<Shot> shots;
};

// Parses a whole script; on the first bad line returns nullopt with "line N: why" in error.
std::optional<Script> ParseScript(std::string_view text, std::string& error);

}  // namespace target
