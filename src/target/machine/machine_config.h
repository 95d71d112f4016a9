// Everything about the virtual PC that the machine options can change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace target {

struct MachineConfig {
  std::filesystem::path directory = ".";  // the show's current directory (--dir); takes its writes
  std::filesystem::path dataSet;          // when set, seen read-only beneath `directory`
  std::vector<std::string> parameters;    // what the show sees as its command line
  double cpuSpeed = 1.0;                  // divides the CPU costs (--cpu-speed)
  std::uint32_t timeOfDaySeconds = 18 * 3600;  // the clock at power-on (--time-of-day)

  // Hardware the kit's probe finds.
  int parallelPorts = 1;                  // LPT1..LPTn, 0..3 (--lpt)
  std::optional<int> soundBlasterPort = 0x220;  // 210h..260h, or none (--sb)
  std::optional<int> stereoOn1Port;       // LPT number of a Stereo-on-1 adapter (--stereo-on-1)
  std::uint32_t dosMemoryKb = 500;        // free DOS memory for the module (--dos-memory)
  bool cleanAudio = false;                // --audio clean: 16-bit stereo, interpolated
  bool linearInterpolation = false;       // the mixer's interpolation when not clean

  // The show's own files as it spells them, handed in by the program from the show's list:
  // the data set (a directory holding one of them holds the show's data) and the temporary
  // files. No output of a run may replace one of them.
  std::vector<std::string> dataFiles;
  std::vector<std::string> temporaryFiles;
};

}  // namespace target
