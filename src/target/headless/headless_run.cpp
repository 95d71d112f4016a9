/*
 * Runs the show to its end without a window and writes the requested frames as PNG files. Shots
 * from the options and the script become one list in time order, which the retrace callback walks
 * with nextShot; hasPendingWork reads the same index to keep a waiting show alive. The closing
 * steps run whether the show returns or throws ProgramExit.
 */
#include "target/headless/headless_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "target/headless/headless_host.h"
#include "target/headless/script.h"
#include "target/kit/kit.h"
#include "target/machine.h"
#include "target/png_writer.h"
#include "target/scanout.h"

namespace target {
namespace {

// Shots are 4:3-corrected like the window: 320x200 and 720x400 both become 960x720... kept
// simple: the native image scaled to 1600x1200.
constexpr int kShotWidth = 1600, kShotHeight = 1200;

}  // namespace

int RunHeadless(const Options& options, const std::function<void()>& show) {
  HeadlessHost host;
  host.mirrorConsole = true;
  std::vector<Shot> shots = options.shots;
  if (options.scriptPath) {
    std::ifstream in(*options.scriptPath);
    if (!in) {
      std::fprintf(stderr, "xmas93: cannot read the script %s\n", options.scriptPath->c_str());
      return kExitNoInput;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = ParseScript(text.str(), error);
    if (!script) {
      std::fprintf(stderr, "xmas93: %s: %s\n", options.scriptPath->c_str(), error.c_str());
      return kExitUsage;
    }
    host.input() = std::move(script->input);
    shots.insert(shots.end(), script->shots.begin(), script->shots.end());
  }
  // The walk with nextShot relies on ascending times; shots at equal times keep their order, those
  // of the options before those of the script.
  std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.when < b.when; });

  Machine machine(options.machine, host);
  if (options.tracePath && !machine.trace().OpenFile(*options.tracePath)) {
    std::fprintf(stderr, "xmas93: cannot write the trace %s\n", options.tracePath->c_str());
    return kExitCannotWrite;
  }
  MachineInstallation installed(machine);

  // The frame current at time T is the one taken at the last retrace at or before T.
  Frame frame;
  std::size_t nextShot = 0;
  bool shotFailed = false;
  auto saveShot = [&](const Shot& shot) {
    std::vector<std::uint32_t> argb;
    FrameToArgb(frame, argb);
    const auto scaled = ScaleImage(argb, NativeWidth(frame), NativeHeight(frame), kShotWidth, kShotHeight);
    if (!WritePng(shot.path, kShotWidth, kShotHeight, scaled)) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", shot.path.c_str());
      // The run goes on and later shots are still tried; the failure shows in the exit code at the
      // end.
      shotFailed = true;
    }
  };
  host.onRetrace = [&](Machine& m) {
    if (nextShot >= shots.size()) return;
    const Nanoseconds nextRetrace = m.NextRetraceNs();
    // A frame taken now stands until the next retrace. With retraces at 100 and 114 ms, a shot for
    // 110 is saved at 100, while one for 114 waits for the later frame.
    if (shots[nextShot].when >= nextRetrace) return;
    TakeFrame(m, frame);
    while (nextShot < shots.size() && shots[nextShot].when < nextRetrace) saveShot(shots[nextShot++]);
  };
  host.hasPendingWork = [&](const Machine&) { return nextShot < shots.size(); };

  int code = 0;
  try {
    show();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  machine.kit().Stop();
  machine.console().FlushMirrorIfPending();
  machine.trace().Flush();
  std::fflush(stdout);
  // A nonzero code from the show takes precedence over a failed shot.
  if (shotFailed && code == 0) code = kExitCannotWrite;
  return code;
}

}  // namespace target
