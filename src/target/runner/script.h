// Headless scripts: one action a line, "SECONDS ACTION [ARG]", emulated seconds from power-on,
// ascending; "#" starts a comment.
//   type TEXT      each character a press and release, 30 ms apart (\n Enter, \e ESC, \\ \)
//   press KEY, release KEY, tap KEY (released 50 ms after the press)
//   break          Ctrl-Break
//   quit           as closing the window
//   shot FILE.png  the frame current at that time
//   seek T         the run seeks to emulated T: from power-on with the input given before T;
//                  the lines after it run in file order, each at its own time (at T if that
//                  has passed), so their times start afresh
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "target/runner/input_schedule.h"
#include "target/runner/options.h"

namespace target {

// What a script's seek line asks, and the lines after it, up to the next seek.
struct SeekStep {
  Nanoseconds at = 0, to = 0;
  InputSchedule input;
  std::vector<Shot> shots;
};

struct Script {
  InputSchedule input;
  std::vector<Shot> shots;
  std::deque<SeekStep> seeks;  // in file order (a deque: the parser keeps pointers into it)
};

// Parses a whole script; on the first bad line returns nullopt with "line N: why" in error.
std::optional<Script> ParseScript(std::string_view text, std::string& error);

}  // namespace target
