// The machine options: everything on the command line that begins with "--" (and -h) is the
// machine's, up to a "--" of its own; everything else reaches the show unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "target/machine/costs.h"
#include "target/machine/machine_config.h"

namespace target {

// Exit codes of the machine's own (the show uses 0, 1, 2, 5, 100, 101, 106 and 255).
inline constexpr int kExitUsage = 64;          // a bad option or script
inline constexpr int kExitNoInput = 66;        // --dir or --script cannot be read
inline constexpr int kExitNoDisplay = 69;      // no display for the window
inline constexpr int kExitInternal = 70;       // an internal error of the machine
inline constexpr int kExitCannotWrite = 73;    // a shot, trace, WAV or video cannot be written
inline constexpr int kExitBusy = 75;           // another run holds the directory the show writes into

struct Shot {
  Nanoseconds when;
  std::string path;
};

// How the window scales the picture up.
enum class Scaling {
  kSmooth,  // a whole-number prescale, then linear filtering to the window's size
  kSharp,   // every pixel a hard-edged block (nearest neighbour)
};

struct Options {
  MachineConfig machine;
  bool directoryGiven = false;  // --dir: the show runs in it as it is
  bool headless = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> scriptPath;
  std::vector<Shot> shots;
  std::optional<std::string> tracePath;
  std::optional<std::string> wavPath;
  std::optional<std::string> videoPath;
  bool overlay = false;  // --overlay: the viewer's console drawn into shots and the video
  bool timeOfDayGiven = false;  // --time-of-day; else the window runs on the host's clock
  // The window's own settings, which the settings file may hold too.
  int scale = 0;  // window prescale; 0 = default size
  bool fullscreen = false;
  Scaling scaling = Scaling::kSmooth;
  int volume = 100;  // percent
  bool muted = false;
  std::optional<std::string> audioDevice;  // the host's sound output by name; "list" lists them
  bool hint = true;  // the window's line of host keys at the start
};

// Who hands the options over.
enum class OptionSource {
  kCommandLine,
  kPage,  // the page's runs: only what the page offers (option_table.h)
};

// Parses argv over `start` (the settings file's values, or the defaults). On a bad option
// returns nullopt and puts the message into `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                    OptionSource source = OptionSource::kCommandLine, Options start = {});
std::string HelpText();
// The host's local time of day in seconds since midnight: the window's clock at power-on when
// --time-of-day does not set it (headless runs keep the fixed evening, for repeatable runs).
std::uint32_t HostTimeOfDaySeconds();

}  // namespace target
