/*
 * Holds the command line's options as one table and derives the help text, the lookup by name and
 * the list of page parameters from it. A row with an argument has a function that parses the text
 * into Options and returns nullptr, or a phrase naming what is accepted; a row without one has a
 * function that takes a bool. The small parsers at the top serve those functions. Since the help
 * follows the table's order, moving a row moves it there too.
 */
#include "target/runner/option_table.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "target/runner/options.h"

namespace target {
namespace {

// Takes the whole string or fails: from_chars stops at the first character that is no digit in
// this base, and the test against end turns down leftovers. So "8x", an empty string and, even in
// base 16, "0x220" are refused. A minus sign is read, which is why the callers check the low end
// of their range as well.
bool ParseInt(const std::string& s, int& out, int base = 10) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out, base);
  return ec == std::errc() && p == end;
}

bool ParseSeconds(const std::string& s, Nanoseconds& out) {
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // An empty string needs its own test, as strtod then stops at the start, which is also the end.
  // Writing !(v >= 0) refuses NaN along with negative numbers, and the upper limit keeps the
  // product below at no more than about 1e15 before the cast.
  if (s.empty() || end != s.c_str() + s.size() || !(v >= 0) || v > 1e6) return false;
  // Adding 0.5 rounds to the nearest nanosecond instead of cutting off.
  out = static_cast<Nanoseconds>(v * 1e9 + 0.5);
  return true;
}

// HH:MM:SS, each field one or two digits (sscanf's %d would take signs, blanks and numbers
// past what an int holds).
bool ParseTimeOfDay(const std::string& s, std::uint32_t& out) {
  int fields[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int f = 0; f < 3; ++f) {
    // The index moves past the colon within the test itself, before the field's start is noted.
    if (f > 0 && (i >= s.size() || s[i++] != ':')) return false;
    const std::size_t start = i;
    // Stops after two digits, so a third one fails as a missing colon or as leftover text:
    // "123:00:00" reads 12, then finds '3' where ':' has to be.
    while (i < s.size() && i - start < 2 && s[i] >= '0' && s[i] <= '9') {
      fields[f] = fields[f] * 10 + (s[i++] - '0');
    }
    // A field without digits, as in "12::30", is refused and not taken as 0.
    if (i == start) return false;
  }
  const int h = fields[0], m = fields[1], sec = fields[2];
  if (i != s.size() || h > 23 || m > 59 || sec > 59) return false;
  // 18:00:00 gives 18 * 3600 = 64800, and "1:2:3" gives 3723.
  out = static_cast<std::uint32_t>(h * 3600 + m * 60 + sec);
  return true;
}

// A port of "none", or a number within [low, high] in `base` that is a multiple of `step`.
bool ParsePortOrNone(const std::string& s, std::optional<int>& out, int base, int low, int high, int step) {
  int port = 0;
  if (s == "none") {
    out.reset();
    return true;
  }
  // Parsed into a local, so a refused value leaves out as it was. With base 16 and step 0x10,
  // "220" is taken as 0x220, while "225" leaves a remainder of 5 and is refused.
  if (!ParseInt(s, port, base) || port < low || port > high || port % step != 0) return false;
  out = port;
  return true;
}

// OptionHelp compares sections by pointer, not by text, so rows must use these constants, and the
// rows of one section must stand together or its heading is printed again.
constexpr const char* kFrontEnds = "Front ends";
constexpr const char* kWindow = "The window (also kept in the settings file, below)";
constexpr const char* kMachine = "The machine";
constexpr const char* kHeadless = "Headless input and output";
constexpr const char* kGeneral = "";

// The rows, in the order --help lists them.
constexpr OptionDef kOptions[] = {
    // ---- Front ends ----
    {"headless", nullptr, kFrontEnds, "no window, no audio device; emulated time runs free", nullptr,
     [](Options& o, bool on) { o.headless = on; }, false, PageUse::kRun},

    // ---- The window's own settings ----
    {"fullscreen", nullptr, kWindow, "start in desktop full screen", nullptr,
     [](Options& o, bool on) { o.fullscreen = on; }, true, PageUse::kRun},
    {"scale", "N", kWindow, "window size as N times 320x240 (1..8; default 1280x960)",
     [](Options& o, const std::string& v) -> const char* {
       // ParseInt comes first, so the range is tested only on a number that was read in full.
       return ParseInt(v, o.scale) && o.scale >= 1 && o.scale <= 8 ? nullptr : "1 to 8";
     },
     nullptr, true, PageUse::kRun},
    {"scaling", "smooth|sharp", kWindow,
     "smooth (default): whole pixels, then a soft final step;\nsharp: every pixel a hard-edged block",
     [](Options& o, const std::string& v) -> const char* {
       if (v == "smooth") o.scaling = Scaling::kSmooth;
       else if (v == "sharp") o.scaling = Scaling::kSharp;
       else return "smooth or sharp";
       return nullptr;
     },
     nullptr, true, PageUse::kNo},
    {"volume", "PERCENT", kWindow, "the volume, 0..100 (default 100; Ctrl+F9, Ctrl+F10 change it)",
     [](Options& o, const std::string& v) -> const char* {
       return ParseInt(v, o.volume) && o.volume >= 0 && o.volume <= 100 ? nullptr : "0 to 100";
     },
     nullptr, true, PageUse::kNo},
    {"mute", nullptr, kWindow, "start with the sound muted (Ctrl+F8 turns it on)", nullptr,
     [](Options& o, bool on) { o.muted = on; }, true, PageUse::kNo},
    {"audio-device", "NAME|list", kWindow, "play on the host's sound output NAME; list: print the names",
     [](Options& o, const std::string& v) -> const char* {
       if (v.empty()) return "a device's name, or list";
       o.audioDevice = v;
       return nullptr;
     },
     nullptr, true, PageUse::kNo},
    {"no-hint", nullptr, kWindow, "no line of the host's keys over the picture at the start", nullptr,
     [](Options& o, bool on) { o.hint = !on; }, true, PageUse::kNo},

    // ---- The machine: command line only, so that a run repeats exactly ----
    {"dir", "DIR", kMachine,
     "run the show in DIR (its data files; its temporary files go there)\n"
     "Without it: in the current directory if it holds data files,\n"
     "else on the installed data set, read-only, writes elsewhere",
     [](Options& o, const std::string& v) -> const char* {
       o.machine.directory = v;
       // Noted apart from the value, so that a directory named on the command line can be told
       // from the default.
       o.directoryGiven = true;
       return nullptr;
     },
     nullptr, false, PageUse::kNo},
    {"cpu-speed", "FACTOR", kMachine, "a faster (or slower) CPU: divides CPU costs (default 1)",
     [](Options& o, const std::string& v) -> const char* {
       char* end = nullptr;
       o.machine.cpuSpeed = std::strtod(v.c_str(), &end);
       // The range test also refuses an empty value, which strtod reads as 0, and NaN, for which
       // both comparisons are false.
       const bool good = end == v.c_str() + v.size() && o.machine.cpuSpeed >= 0.01 && o.machine.cpuSpeed <= 1000;
       return good ? nullptr : "a factor from 0.01 to 1000";
     },
     nullptr, false, PageUse::kUrl},
    {"time-of-day", "HH:MM:SS", kMachine,
     "the clock at power-on (default: the host's clock in the window,\n18:00:00 headless, so that runs repeat exactly)",
     [](Options& o, const std::string& v) -> const char* {
       if (!ParseTimeOfDay(v, o.machine.timeOfDaySeconds)) return "HH:MM:SS";
       o.timeOfDayGiven = true;
       return nullptr;
     },
     nullptr, false, PageUse::kUrl},
    {"lpt", "N", kMachine, "parallel ports LPT1..LPTN, 0..3 (default 1)",
     [](Options& o, const std::string& v) -> const char* {
       const bool good = ParseInt(v, o.machine.parallelPorts) && o.machine.parallelPorts >= 0 &&
                         o.machine.parallelPorts <= 3;
       return good ? nullptr : "0 to 3";
     },
     nullptr, false, PageUse::kUrl},
    {"sb", "PORT|none", kMachine, "Sound Blaster at 210..260 hex (default 220)",
     [](Options& o, const std::string& v) -> const char* {
       return ParsePortOrNone(v, o.machine.soundBlasterPort, 16, 0x210, 0x260, 0x10) ? nullptr
                                                                                       : "210, 220, ... 260 or none";
     },
     nullptr, false, PageUse::kUrl},
    {"stereo-on-1", "N|none", kMachine, "a Stereo-on-1 adapter on LPTN (default none)",
     [](Options& o, const std::string& v) -> const char* {
       return ParsePortOrNone(v, o.machine.stereoOn1Port, 10, 1, 3, 1) ? nullptr : "1 to 3 or none";
     },
     nullptr, false, PageUse::kUrl},
    {"dos-memory", "KB", kMachine, "free DOS memory for the music module (default 500)",
     [](Options& o, const std::string& v) -> const char* {
       int kb = 0;
       // Checked while still a signed int: a negative number would turn into a huge one in the
       // unsigned cast below.
       if (!ParseInt(v, kb) || kb < 0 || kb > 640) return "0 to 640 KB";
       o.machine.dosMemoryKb = static_cast<std::uint32_t>(kb);
       return nullptr;
     },
     nullptr, false, PageUse::kUrl},
    {"audio", "device|clean", kMachine, "sound like the chosen device (default), or clean 16-bit stereo",
     [](Options& o, const std::string& v) -> const char* {
       if (v == "clean") o.machine.cleanAudio = true;
       else if (v == "device") o.machine.cleanAudio = false;
       else return "device or clean";
       return nullptr;
     },
     nullptr, false, PageUse::kUrl},
    {"interp", "nearest|linear", kMachine,
     "the mixer's interpolation (default nearest)\n"
     "The kit mixes at the typed rate clamped into 4000..48000 Hz;\n"
     "the Sound Blaster plays at its time constant's rate (at most\n"
     "44100 Hz: 22050 typed plays at 22222 Hz), the Sound Source\n"
     "always at 7000 Hz.",
     [](Options& o, const std::string& v) -> const char* {
       if (v == "linear") o.machine.linearInterpolation = true;
       else if (v == "nearest") o.machine.linearInterpolation = false;
       else return "nearest or linear";
       return nullptr;
     },
     nullptr, false, PageUse::kUrl},

    // ---- Headless input and output ----
    {"script", "FILE", kHeadless,
     "timed input, one action a line: SECONDS ACTION [ARG]\n"
     "actions: type TEXT, press KEY, release KEY, tap KEY, break,\nquit, shot FILE.png, seek T",
     [](Options& o, const std::string& v) -> const char* {
       o.scriptPath = v;
       return nullptr;
     },
     nullptr, false, PageUse::kNo},
    {"shot", "SECONDS:FILE.png", kHeadless,
     "save the frame current at that emulated time (repeatable);\nat or after the end of the run: its last screen",
     [](Options& o, const std::string& v) -> const char* {
       const auto colon = v.find(':');
       Shot shot;
       // Splits at the first colon, so the path may hold further colons. "2.5:a.png" gives
       // 2500000000 ns and "a.png"; a missing colon, a bad time or an empty path is refused before
       // anything is added to the list.
       if (colon == std::string::npos || !ParseSeconds(v.substr(0, colon), shot.when) || colon + 1 == v.size())
         return "SECONDS:FILE.png";
       shot.path = v.substr(colon + 1);
       o.shots.push_back(shot);
       return nullptr;
     },
     nullptr, false, PageUse::kRun},
    {"trace", "FILE", kHeadless, "one line per call of the show into the machine",
     [](Options& o, const std::string& v) -> const char* {
       o.tracePath = v;
       return nullptr;
     },
     nullptr, false, PageUse::kNo},
    {"wav", "FILE", kHeadless, "what a listener hears, 48 kHz 16-bit stereo",
     [](Options& o, const std::string& v) -> const char* {
       o.wavPath = v;
       return nullptr;
     },
     nullptr, false, PageUse::kNo},
    {"video", "FILE", kHeadless, "the display as a video (.y4m; .mkv and .mp4 through ffmpeg)",
     [](Options& o, const std::string& v) -> const char* {
       o.videoPath = v;
       return nullptr;
     },
     nullptr, false, PageUse::kNo},
    {"overlay", nullptr, kHeadless,
     "draw the viewer's console (palette, music, timeline) into the\nshots and the video; without it they hold the display alone",
     nullptr, [](Options& o, bool on) { o.overlay = on; }, false, PageUse::kNo},

    // ---- The program ----
    {"help", nullptr, kGeneral, "this text", nullptr, [](Options& o, bool on) { o.help = on; }, false,
     PageUse::kNo},
    {"version", nullptr, kGeneral, "the program's version", nullptr, [](Options& o, bool on) { o.version = on; },
     false, PageUse::kRun},
};

constexpr std::size_t kHelpColumn = 28;  // where the help texts start

void AppendRow(std::string& out, const std::string& form, const char* help) {
  std::string line = "  " + form;
  // The form has to leave two blanks before the help column, or it gets a line of its own.
  // "--audio-device NAME|list" just fits: 24 characters, 26 with the indent, 28 with the gap.
  if (line.size() + 2 > kHelpColumn) {
    out += line + "\n";
    line.clear();
  }
  // Pads the form up to the column; after a long form the line is empty, and this makes it all
  // blanks, so the help starts on the next line.
  line.resize(kHelpColumn, ' ');
  for (const char* p = help;; ++p) {
    // The closing zero is handled like a line break, so the last line is written out too, and the
    // loop ends only after that.
    if (*p == '\n' || *p == '\0') {
      out += line + "\n";
      if (*p == '\0') break;
      line.assign(kHelpColumn, ' ');
    } else {
      line += *p;
    }
  }
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run.
std::span<const OptionDef> OptionTable() { return kOptions; }

// Matches the full name, written without its leading dashes; abbreviations are not found. Gives
// nullptr for an unknown name.
const OptionDef* FindOption(std::string_view name) {
  const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [name](const OptionDef& d) { return name == d.name; });
  return found == std::end(kOptions) ? nullptr : found;
}

std::string OptionHelp() {
  std::string out;
  const char* section = nullptr;
  for (const OptionDef& d : kOptions) {
    if (section != d.section) {
      // No blank line before the first section, when there is no earlier one.
      if (section) out += "\n";
      section = d.section;
      // The general section's heading is empty: it is set off by the blank line alone.
      if (*section) out += std::string(section) + ":\n";
      // The window is what runs without an option, so it has no row in the table and is put in by
      // hand under its heading.
      if (section == kFrontEnds) AppendRow(out, "(default)", "a window (SDL2), with sound");
    }
    // Help is the one option shown with a short form as well.
    std::string form = std::string(d.name == std::string_view("help") ? "-h, --" : "--") + d.name;
    if (d.argument) form += std::string(" ") + d.argument;
    AppendRow(out, form, d.help);
  }
  // Like the default front end, the bare "--" is no table row, so its help line is added here.
  AppendRow(out, "--", "the machine's options end: every argument after it reaches the\nshow as it is");
  return out;
}

// Names of the options marked for the page's URL, in table order with single spaces between them:
// "cpu-speed time-of-day lpt" and so on. Marking a row kUrl is enough to add it.
std::string PageUrlParameters() {
  std::string out;
  for (const OptionDef& d : kOptions) {
    if (d.page != PageUse::kUrl) continue;
    if (!out.empty()) out += ' ';
    out += d.name;
  }
  return out;
}

}  // namespace target
