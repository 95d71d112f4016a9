// What the web page hands the core, from whoever wrote its URL or called its run(): machine
// options (one a line), a script in the --script format, and the bytes of a dropped module.
// The input is the three, each ended by a NUL byte (the module is the rest). The options and
// the script are parsed as the page parses them; when both are taken, the show runs on them
// for a few emulated seconds, the module as its music (and all the data set it has: the
// opening's picture is missing, which ends the show soon after the music starts). Whatever they hold, the run ends with
// one of the show's or the machine's exit codes, never an internal error or a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "control/entry.h"
#include "fuzz_files.h"
#include "data/data_files.h"
#include "target/machine/machine.h"
#include "target/runner/options.h"
#include "target/runner/script.h"
#include "target/runner/scripted_run.h"

namespace {

// An empty script answers the dialog (the Sound Blaster at 22050 Hz), so that inputs of
// options and module bytes alone reach the music kit's loading and playing of the module.
constexpr std::string_view kAnswerTheDialog = "0.5 type h\n1 type 22050\\n\n";

// Long enough for the device menu, the rate prompt and the music's start; the opening's
// picture is not there, so the show ends soon after with its runtime error anyway.
constexpr target::Nanoseconds kLongestRun = 5 * target::kNanosecondsPerSecond;

std::string_view TakeUntilNul(std::string_view& rest) {
  const auto end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ProcessDirectory directory("page-fuzz");
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view args = TakeUntilNul(rest);
  std::string_view scriptText = TakeUntilNul(rest);
  if (scriptText.empty()) scriptText = kAnswerTheDialog;
  const std::string_view module = rest;

  std::string error;
  auto options = target::ParseOptions(Lines(args), error);
  if (!options) {
    if (error.empty()) __builtin_trap();  // every refusal says why
    return 0;
  }
  auto plan = target::PlanRun(scriptText, {}, error);
  if (!plan) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();  // every refusal names its line
    return 0;
  }

  // The page's machine: its data directory, no host files (the page refuses --trace and the
  // like, and shots are only counted here). The run is the page's scripted run, seeks and all.
  fuzz::WriteNewFile(directory.path() / std::string(kModuleFile), module.data(), module.size());
  target::MachineConfig config = options->machine;
  config.directory = directory.path();
  config.dataSet.clear();
  plan->input.Add({kLongestRun, target::InputEvent::Kind::kQuit, {}});
  target::ScriptedRun run(std::move(config), std::move(*plan), [](const target::Shot&, const target::Frame&) {});
  if (!run.PowerOn()) __builtin_trap();
  // An internal error (any other exception) escapes and ends the fuzzer as a crash does.
  const int code = run.Finish(run.RunShow([] { ProgramEntry(); }));
  static const std::set<int> kExitCodes = {0, 1, 2, 5, 100, 101, 106, target::kExitScriptExhausted, 255};
  if (!kExitCodes.contains(code)) __builtin_trap();
  return 0;
}
