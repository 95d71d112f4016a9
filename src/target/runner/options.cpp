/*
 * Walks the argument list once, left to right, sorting it into machine options and parameters for
 * the show, which keep their order. What an option does is left to its table row; the loop splits
 * name from value, checks both and calls the row's function on the options built so far. A later
 * option therefore acts on what the starting values and earlier options left. The first bad
 * argument ends the parse with a message and no options.
 */
#include "target/runner/options.h"

#include <algorithm>
#include <ctime>

#include "target/runner/key_table.h"
#include "target/runner/option_table.h"
#include "target/runner/printable.h"

namespace target {

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error, OptionSource source,
                                    Options start) {
  Options o = std::move(start);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {  // the machine's options end: the rest is the show's, whatever it looks like
      // With "--" at index 2 of four arguments, index 3 alone is appended, behind the parameters
      // gathered before it.
      o.machine.parameters.insert(o.machine.parameters.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  args.end());
      break;
    }
    const bool shortHelp = a == "-h";  // the short form everyone tries first
    if (!shortHelp && a.rfind("--", 0) != 0) {
      o.machine.parameters.push_back(a);
      continue;
    }
    // The short form takes the long name because the lookup below cuts off two characters.
    std::string name = shortHelp ? "--help" : a, value;
    bool hasValue = false;
    // The first '=' splits, so "--x=a=b" gives the value "a=b". "--x=" gives an empty value, which
    // hasValue keeps apart from a missing one.
    if (const auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    const OptionDef* option = FindOption(std::string_view(name).substr(2));
    if (!option) {
      error = "unknown option " + Printable(name);
      return std::nullopt;
    }
    if (source == OptionSource::kPage && option->page == PageUse::kNo) {
      error = Printable(name) + " is not available in the page";
      return std::nullopt;
    }
    if (!option->argument) {
      // A switch is on by being there: "--headless=no" must not quietly mean --headless.
      if (hasValue) {
        error = Printable(name) + " takes no value";
        return std::nullopt;
      }
      option->set(o, true);
      continue;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        error = Printable(name) + " needs a value";
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like, even "--" or another option's name;
      // advancing i keeps the loop from reading it again.
      value = args[++i];
    }
    if (const char* good = option->apply(o, value)) {
      error = "bad value for " + Printable(name) + ": " + Quoted(value) + " (" + good + ")";
      return std::nullopt;
    }
  }
  return o;
}

std::uint32_t HostTimeOfDaySeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return 0;
  // A leap second may be reported as 60; capping it at 59 keeps the result at or below 86399, the
  // last second of a day.
  return static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
}

std::string HelpText() {
  return R"(Usage: xmas93 [machine options] [--] [WHIM]

A 1993 VGA Christmas intro on a virtual PC of its own. Every argument that does not begin
with "--" reaches the show unchanged; a first parameter of "whim" (any case) runs the
secret part. The music starts about 24 s after the sound device is picked: the opening is
silent by design.

)" + OptionHelp() +
         "\n" + KeyHelp() + R"(
Settings file: the window's settings are kept in $XDG_CONFIG_HOME/xmas93/xmas93.conf
(default ~/.config/xmas93/xmas93.conf), one name=value a line with the long names above
(scale=2, fullscreen=yes, volume=80), # starting a comment line; the command line overrides
it. The machine's options are given on the command line only, so that a run repeats
exactly. Volume and mute changed with the keys are written back when the window closes,
the file's other lines kept.

Exit codes: those of the show (0 done, 1 music failed, 2/5/100/101/106 runtime errors,
255 break or window closed), and the machine's own: 64 bad option, script or settings
file, 66 an input cannot be read, 69 no display (try --headless) or the display went
away, 70 internal error, 73 an output cannot be written (stdout too), 75 another xmas93
runs in the same directory (their files would collide), 124 the script ran out while the
show waits for a key: at once when it blocks reading a key, after 5 emulated seconds when
it polls the keyboard (an animated scene that only a key ends) with no shot left to take,
and 129, 130, 143 stopped by SIGHUP, SIGINT, SIGTERM (headless: the outputs hold the run
until then).
)";
}

}  // namespace target
