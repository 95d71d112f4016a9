// Everything a viewer's console shows about one frame of the run: the DAC as the display took
// it and the entries written in the period before, where the show is (chapter, steps, time),
// the music, the keyboard, and how the viewer is watching (paused, slowed, seeking). Built on
// the thread that runs the machine at the moment a frame is taken, so it can travel with the
// frame to whoever draws it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "target/machine/costs.h"
#include "target/machine/vga.h"
#include "target/services/kit/music_view.h"
#include "target/services/show_progress.h"

namespace target {

class Machine;
struct Frame;

// One line of the help overlay: the keys and what they do.
struct HostKeyHelp {
  std::string_view keys;
  std::string_view what;
};

struct ConsoleView {
  // The display
  DacTable dac{};
  DacWriteMask dacWritten;
  std::uint64_t frame = 0;  // retraces since power-on
  Nanoseconds nowNs = 0;
  Nanoseconds nextRetraceNs = 0;  // the start of the retrace after this frame's
  double refreshHz = 0;     // the display's own rate in the current mode
  int retraceWaitsPerSecond = 0;

  // The show
  Chapter chapter;
  int chapterNumber = 1;  // 1-based, of the chapters reached so far
  StepCounts steps;       // since the chapter began
  std::vector<Chapter> chapters;  // for the timeline (left empty where no timeline is drawn)
  Nanoseconds timelineEndNs = 0;  // the furthest moment the run has reached

  std::uint8_t lastScanCode = 0;  // what port 60h holds
  MusicView music;

  // The viewer
  bool paused = false;
  int slowDivisor = 1;  // 1 = real time, 2 = half speed, ...
  bool showPanels = true;
  bool showHelp = false;
  std::vector<HostKeyHelp> help;
};

// The console's view of the machine now, with the display's part from `frame` (taken now).
// `withTimeline` copies the chapters too.
ConsoleView ReadConsoleView(const Machine& machine, const Frame& frame, bool withTimeline);

}  // namespace target
