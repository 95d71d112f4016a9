// A seek across the whole show: a live run (the window's and the page's) that has played the
// example script's keys to 99 s seeks to 99 s, which powers on afresh and replays the input
// from power-on at full speed. Measured from the request to the first frame handed out after
// the catch-up. Goal: at most 100 ms natively. The data set: XMAS93_DATA, by default data/
// beside this program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include "control/entry.h"
#include "target/runner/keymap.h"
#include "target/runner/live_run.h"

namespace {

using target::Nanoseconds;
constexpr Nanoseconds kMs = target::kNanosecondsPerMillisecond, kSecond = target::kNanosecondsPerSecond;

std::filesystem::path DataDir() {
  if (const char* dir = std::getenv("XMAS93_DATA")) return dir;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "data";
}

// The show writes its temporary files where it runs, and a run closed in the greeting leaves
// them: it runs on a copy of the data set.
class ScratchCopy {
 public:
  explicit ScratchCopy(const std::filesystem::path& from) {
    char pattern[] = "/tmp/xmas93-bench-seek-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch directory");
    path_ = pattern;
    std::filesystem::copy(from, path_);
  }
  ~ScratchCopy() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A clock that jumps to the end of every wait, keys at given wall times, the seek at 99 s.
class Viewer : public target::LiveFrontEnd {
 public:
  Nanoseconds Now() override { return now += 1000; }
  void WaitUntil(Nanoseconds when, bool) override {
    if (when != target::Pacer::kNever && when > now) now = when;
  }
  bool Collect(target::LiveInput& input) override {
    while (!keys.empty() && keys.begin()->first <= now) {
      input.Add(keys.begin()->second);
      keys.erase(keys.begin());
    }
    if (!asked && now >= 99 * kSecond) {
      asked = true;
      askedAt = std::chrono::steady_clock::now();
      run->RequestRestart(99 * kSecond);
    }
    return done;
  }
  void OnFrame(const target::Frame&, bool) override {
    if (asked && !done) {
      caughtUp = std::chrono::steady_clock::now();
      done = true;  // closes the run at its next look
    }
  }
  void OnLastFrame(const target::Frame&) override {}

  void Type(Nanoseconds wall, std::string_view text) {
    for (const char ch : text) {
      const auto k = target::KeyForCharacter(ch);
      keys.insert({wall, {target::KeyEvent::Kind::kPress, k->makeCode, k->givesKeystroke, k->keystroke}});
      keys.insert({wall + 50 * kMs, {target::KeyEvent::Kind::kRelease, k->makeCode, false, {}}});
      wall += 100 * kMs;
    }
  }

  Nanoseconds now = 0;
  std::multimap<Nanoseconds, target::KeyEvent> keys;
  target::LiveRun* run = nullptr;
  bool asked = false, done = false;
  std::chrono::steady_clock::time_point askedAt, caughtUp;
};

void SeekAcrossTheWholeShow(benchmark::State& state) {
  const ScratchCopy data(DataDir());
  for (auto _ : state) {
    state.PauseTiming();
    Viewer viewer;
    viewer.Type(500 * kMs, "h");
    viewer.Type(1 * kSecond, "22050\r");
    viewer.Type(26 * kSecond, "-+ t");
    viewer.Type(32 * kSecond, "\x1b");
    viewer.Type(60 * kSecond, "\x1b");
    target::MachineConfig config;
    config.directory = data.path();
    target::LiveRun run(config, viewer, target::LiveHost::Calls::kEveryAdvance);
    viewer.run = &run;
    if (!run.PowerOn()) state.SkipWithError("no machine");
    run.Finish(run.RunShow([] { ProgramEntry(); }));
    if (!viewer.done) state.SkipWithError("the seek never caught up");
    state.SetIterationTime(std::chrono::duration<double>(viewer.caughtUp - viewer.askedAt).count());
    state.ResumeTiming();
  }
}
BENCHMARK(SeekAcrossTheWholeShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
