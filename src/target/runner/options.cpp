#include "target/runner/options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "target/runner/printable.h"

namespace target {
namespace {

bool ParseInt(const std::string& s, int& out, int base = 10) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out, base);
  return ec == std::errc() && p == end;
}

bool ParseSeconds(const std::string& s, Nanoseconds& out) {
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !(v >= 0) || v > 1e6) return false;
  out = static_cast<Nanoseconds>(v * 1e9 + 0.5);
  return true;
}

// HH:MM:SS, each field one or two digits (sscanf's %d would take signs, blanks and numbers
// past what an int holds).
bool ParseTimeOfDay(const std::string& s, std::uint32_t& out) {
  int fields[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int f = 0; f < 3; ++f) {
    if (f > 0 && (i >= s.size() || s[i++] != ':')) return false;
    const std::size_t start = i;
    while (i < s.size() && i - start < 2 && s[i] >= '0' && s[i] <= '9') {
      fields[f] = fields[f] * 10 + (s[i++] - '0');
    }
    if (i == start) return false;
  }
  const int h = fields[0], m = fields[1], sec = fields[2];
  if (i != s.size() || h > 23 || m > 59 || sec > 59) return false;
  out = static_cast<std::uint32_t>(h * 3600 + m * 60 + sec);
  return true;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {  // the machine's options end: the rest is the show's, whatever it looks like
      o.machine.parameters.insert(o.machine.parameters.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  args.end());
      break;
    }
    if (a == "-h") {  // the short form everyone tries first
      o.help = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      o.machine.parameters.push_back(a);
      continue;
    }
    std::string name = a, value;
    bool hasValue = false;
    if (const auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    auto need = [&](void) -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        error = Printable(name) + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    auto bad = [&](const char* what) {
      error = "bad value for " + Printable(name) + ": " + Quoted(value) + " (" + what + ")";
      return std::nullopt;
    };
    // A switch is on by being there: "--headless=no" must not quietly mean --headless.
    auto isSwitch = [&] {
      if (hasValue) error = Printable(name) + " takes no value";
      return !hasValue;
    };
    if (name == "--help") {
      if (!isSwitch()) return std::nullopt;
      o.help = true;
    } else if (name == "--version") {
      if (!isSwitch()) return std::nullopt;
      o.version = true;
    } else if (name == "--headless") {
      if (!isSwitch()) return std::nullopt;
      o.headless = true;
    } else if (name == "--overlay") {
      if (!isSwitch()) return std::nullopt;
      o.overlay = true;
    } else if (name == "--fullscreen") {
      if (!isSwitch()) return std::nullopt;
      o.fullscreen = true;
    } else if (name == "--dir") {
      if (!need()) return std::nullopt;
      o.machine.directory = value;
      o.directoryGiven = true;
    } else if (name == "--script") {
      if (!need()) return std::nullopt;
      o.scriptPath = value;
    } else if (name == "--trace") {
      if (!need()) return std::nullopt;
      o.tracePath = value;
    } else if (name == "--wav") {
      if (!need()) return std::nullopt;
      o.wavPath = value;
    } else if (name == "--video") {
      if (!need()) return std::nullopt;
      o.videoPath = value;
    } else if (name == "--shot") {
      if (!need()) return std::nullopt;
      const auto colon = value.find(':');
      Shot shot;
      if (colon == std::string::npos || !ParseSeconds(value.substr(0, colon), shot.when) ||
          colon + 1 == value.size())
        return bad("SECONDS:FILE.png");
      shot.path = value.substr(colon + 1);
      o.shots.push_back(shot);
    } else if (name == "--scale") {
      if (!need()) return std::nullopt;
      if (!ParseInt(value, o.scale) || o.scale < 1 || o.scale > 8) return bad("1 to 8");
    } else if (name == "--cpu-speed") {
      if (!need()) return std::nullopt;
      char* end = nullptr;
      o.machine.cpuSpeed = std::strtod(value.c_str(), &end);
      if (end != value.c_str() + value.size() || !(o.machine.cpuSpeed >= 0.01) ||
          o.machine.cpuSpeed > 1000)
        return bad("a factor from 0.01 to 1000");
    } else if (name == "--time-of-day") {
      if (!need()) return std::nullopt;
      if (!ParseTimeOfDay(value, o.machine.timeOfDaySeconds)) return bad("HH:MM:SS");
      o.timeOfDayGiven = true;
    } else if (name == "--lpt") {
      if (!need()) return std::nullopt;
      if (!ParseInt(value, o.machine.parallelPorts) || o.machine.parallelPorts < 0 ||
          o.machine.parallelPorts > 3)
        return bad("0 to 3");
    } else if (name == "--sb") {
      if (!need()) return std::nullopt;
      int port = 0;
      if (value == "none") {
        o.machine.soundBlasterPort.reset();
      } else if (ParseInt(value, port, 16) && port >= 0x210 && port <= 0x260 && port % 0x10 == 0) {
        o.machine.soundBlasterPort = port;
      } else {
        return bad("210, 220, ... 260 or none");
      }
    } else if (name == "--stereo-on-1") {
      if (!need()) return std::nullopt;
      int port = 0;
      if (value == "none") {
        o.machine.stereoOn1Port.reset();
      } else if (ParseInt(value, port) && port >= 1 && port <= 3) {
        o.machine.stereoOn1Port = port;
      } else {
        return bad("1 to 3 or none");
      }
    } else if (name == "--dos-memory") {
      if (!need()) return std::nullopt;
      int kb = 0;
      if (!ParseInt(value, kb) || kb < 0 || kb > 640) return bad("0 to 640 KB");
      o.machine.dosMemoryKb = static_cast<std::uint32_t>(kb);
    } else if (name == "--audio") {
      if (!need()) return std::nullopt;
      if (value == "clean") o.machine.cleanAudio = true;
      else if (value == "device") o.machine.cleanAudio = false;
      else return bad("device or clean");
    } else if (name == "--interp") {
      if (!need()) return std::nullopt;
      if (value == "linear") o.machine.linearInterpolation = true;
      else if (value == "nearest") o.machine.linearInterpolation = false;
      else return bad("nearest or linear");
    } else {
      error = "unknown option " + Printable(name);
      return std::nullopt;
    }
  }
  return o;
}

std::uint32_t HostTimeOfDaySeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
}

std::string HelpText() {
  return R"(Usage: xmas93 [machine options] [--] [WHIM]

A 1993 VGA Christmas intro on a virtual PC of its own. Every argument that does not begin
with "--" reaches the show unchanged; a first parameter of "whim" (any case) runs the
secret part.

Front ends:
  (default)                 a window (SDL2); Alt+Enter full screen, PrtScr or Ctrl+F5 a PNG
  --headless                no window, no audio device; emulated time runs free
  --fullscreen              start in desktop full screen
  --scale N                 window size as N times 320x240 (1..8; default 1280x960)

The machine:
  --dir DIR                 run the show in DIR (its data files; its temporary files go there)
                            Without it: in the current directory if it holds data files,
                            else on the installed data set, read-only, writes elsewhere
  --cpu-speed FACTOR        a faster (or slower) CPU: divides CPU costs (default 1)
  --time-of-day HH:MM:SS    the clock at power-on (default: the host's clock in the window,
                            18:00:00 headless, so that runs repeat exactly)
  --lpt N                   parallel ports LPT1..LPTN, 0..3 (default 1)
  --sb PORT|none            Sound Blaster at 210..260 hex (default 220)
  --stereo-on-1 N|none      a Stereo-on-1 adapter on LPTN (default none)
  --dos-memory KB           free DOS memory for the music module (default 500)
  --audio device|clean      sound like the chosen device (default), or clean 16-bit stereo
  --interp nearest|linear   the mixer's interpolation (default nearest)
                            The kit mixes at the typed rate clamped into 4000..48000 Hz;
                            the Sound Blaster plays at its time constant's rate (at most
                            44100 Hz: 22050 typed plays at 22222 Hz), the Sound Source
                            always at 7000 Hz.

Headless input and output:
  --script FILE             timed input, one action a line: SECONDS ACTION [ARG]
                            actions: type TEXT, press KEY, release KEY, tap KEY, break,
                            quit, shot FILE.png
  --shot SECONDS:FILE.png   save the frame current at that emulated time (repeatable);
                            at or after the end of the run: its last screen
  --trace FILE              one line per call of the show into the machine
  --wav FILE                what a listener hears, 48 kHz 16-bit stereo
  --video FILE              the display as a video (.y4m; .mkv and .mp4 through ffmpeg)
  --overlay                 draw the viewer's console (palette, music, timeline) into the
                            shots and the video; without it they hold the display alone

  -h, --help, --version
  --                        the machine's options end: every argument after it reaches the
                            show as it is

Exit codes: those of the show (0 done, 1 music failed, 2/5/100/101/106 runtime errors,
255 break or window closed), and the machine's own: 64 bad option or script, 66 an input
cannot be read, 69 no display (try --headless) or the display went away, 70 internal
error, 73 an output cannot be written (stdout too), 75 another xmas93 runs in the same
directory (their files would collide), 124 the script ran out while the show waits for a
key: at once when it blocks reading a key, after 5 emulated seconds when it polls the
keyboard (an animated scene that only a key ends) with no shot left to take, and 129, 130,
143 stopped by SIGHUP, SIGINT, SIGTERM (headless: the outputs hold the run until then).
)";
}

}  // namespace target
