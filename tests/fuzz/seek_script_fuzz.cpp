// libFuzzer: a script with seeks, run the way headless and the page run scripts. Each seek
// powers a new machine on and replays the input kept from before its target, inside the one
// process; whatever the lines ask, the run ends with one of the show's or the machine's exit
// codes, and the same script run twice ends at the same emulated moment on the same picture
// (a restart that left state behind, in the machine or the show, would show up as a second
// run that differs from the first).
//
// The show's directory holds only a small module, so the show runs its dialog and starts the
// music, then ends with its runtime error for the missing opening picture: a few emulated
// seconds a run, which is where the seeks land.

#include <array>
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
#include "target/machine/scanout.h"
#include "target/runner/scripted_run.h"

namespace {

// Answers the dialog, so that a script of seeks alone still reaches the music.
constexpr std::string_view kAnswerTheDialog = "0.5 type h\n1 type 22050\\n\n";
// Seeks past it still end: the quit is input given before any later target.
constexpr target::Nanoseconds kLongestRun = 8 * target::kNanosecondsPerSecond;
// Each seek replays from power-on; more of them only repeat what a few already cover.
constexpr std::size_t kMostSeeks = 8;
constexpr std::size_t kLongestScript = 4096;

// A 31-sample module of one pattern: a looped square on the first channel.
std::vector<std::uint8_t> SmallModule() {
  std::vector<std::uint8_t> bytes(20 + 31 * 30 + 2 + 128 + 4 + 1024 + 32, 0);
  std::uint8_t* sample = bytes.data() + 20;
  sample[22] = 0, sample[23] = 16;  // 16 words
  sample[25] = 64;                  // volume
  sample[28] = 0, sample[29] = 16;  // the loop: the whole sample
  std::size_t at = 20 + 31 * 30;
  bytes[at++] = 1;    // song length
  bytes[at++] = 127;  // no restart position
  at += 128;          // order 0: pattern 0
  for (const char c : std::string_view("M.K.")) bytes[at++] = static_cast<std::uint8_t>(c);
  const std::array<std::uint8_t, 4> note = {0x01, 0xAC, 0x10, 0x00};  // period 428, sample 1
  for (std::size_t i = 0; i < note.size(); ++i) bytes[at + i] = note[i];
  at += 1024;
  for (std::size_t i = 0; i < 32; ++i) bytes[at + i] = i < 16 ? 0x60 : 0xA0;
  return bytes;
}

struct Outcome {
  int code = -1;
  target::Nanoseconds endedAt = 0;
  target::Frame last;  // what the display showed at the end
};

bool Same(const Outcome& a, const Outcome& b) {
  return a.code == b.code && a.endedAt == b.endedAt && a.last.index == b.last.index && a.last.dac == b.last.dac &&
         target::SameImage(a.last, b.last);
}

Outcome Run(const std::filesystem::path& directory, std::string_view scriptText) {
  std::string error;
  auto plan = target::PlanRun(scriptText, {}, error);
  if (!plan) __builtin_trap();  // parsed once already
  plan->input.Add({kLongestRun, target::InputEvent::Kind::kQuit, {}});
  target::MachineConfig config;
  config.directory = directory;
  config.dataFiles.assign(kDataSetFiles.begin(), kDataSetFiles.end());
  target::ScriptedRun run(std::move(config), std::move(*plan), [](const target::Shot&, const target::Frame&) {});
  if (!run.PowerOn()) __builtin_trap();
  Outcome outcome;
  outcome.code = run.Finish(run.RunShow([] { ProgramEntry(); }));
  target::Machine& machine = run.machine();
  outcome.endedAt = machine.nowNs();
  target::TakeFrame(machine, outcome.last);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ProcessDirectory directory("seek-fuzz");
  static const bool moduleWritten = [] {
    const std::vector<std::uint8_t> module = SmallModule();
    fuzz::WriteNewFile(directory.path() / std::string(kModuleFile), module.data(), module.size());
    return true;
  }();
  (void)moduleWritten;
  if (size > kLongestScript) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find("seek") == std::string::npos) return 0;  // the script fuzzer covers the rest
  text.insert(0, kAnswerTheDialog);
  std::string error;
  auto script = target::ParseScript(text, error);
  if (!script) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();  // every refusal names its line
    return 0;
  }
  if (script->seeks.size() > kMostSeeks || !script->shots.empty()) return 0;  // shots: files

  static Outcome first;  // a Frame is large for the stack of a fuzzer's thread
  first = Run(directory.path(), text);
  static const std::set<int> kExitCodes = {0, 1, 2, 5, 100, 101, 106, target::kExitScriptExhausted, 255};
  if (!kExitCodes.contains(first.code)) __builtin_trap();
  if (!Same(Run(directory.path(), text), first)) __builtin_trap();
  return 0;
}
