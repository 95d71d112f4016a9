// Host cost of the main scene: one emulated frame (bars, flakes, scroller, retrace waits and
// the scan-out to ARGB pixels a front end shows), and the whole scene headless with every
// frame captured in memory, as a multiple of real time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "data/packer.h"
#include "display/display.h"
#include "scenes/drift_flakes.h"
#include "scenes/main_scene.h"
#include "scenes/scroller.h"
#include "scenes/wave_table.h"
#include "target/runner/scripted_host.h"
#include "target/runner/keymap.h"
#include "target/machine/machine.h"
#include "target/machine/scanout.h"

namespace {

// A front end's share of a frame: take it at the retrace and turn it into pixels.
class ScanOutHost : public target::Host {
 public:
  explicit ScanOutHost(bool scanOut) : scanOut_(scanOut) {}
  void OnRetrace(target::Machine& m) override {
    if (!scanOut_) return;
    target::TakeFrame(m, frame_);
    target::FrameToArgb(frame_, argb_);
    benchmark::DoNotOptimize(argb_.data());
  }

 private:
  bool scanOut_;
  target::Frame frame_;
  std::vector<std::uint32_t> argb_;
};

void FillPicture() {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      FrameBuffer[320 * y + x] = y >= 49 && y <= 161 ? static_cast<std::uint8_t>(50 + (x + y) % 115) : 0;
}

// Argument 1: with the scan-out; 0: the show's and the machine's share alone.
void MainSceneFrameCost(benchmark::State& state) {
  ScanOutHost host(state.range(0) != 0);
  target::Machine machine(target::MachineConfig{}, host);
  target::MachineInstallation installed(machine);
  ScrollerInit();
  SetGraphicsMode();
  FillPicture();
  DriftFlakesInit();
  ComputeWaveTable();
  BarFrame = 0;
  for (auto _ : state) MainSceneFrame();
  state.counters["emulated_frames"] = static_cast<double>(state.iterations());
}
BENCHMARK(MainSceneFrameCost)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

struct ShowDirectory {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("xmas93-bench-main-" + std::to_string(::getpid()));
  ShowDirectory() {
    std::filesystem::create_directories(path);
    std::vector<std::uint8_t> picture(64000), palette(768);
    for (int i = 0; i < 64000; ++i) picture[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(50 + i % 115);
    for (int i = 0; i < 768; ++i) palette[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 64);
    Write("Cop.Dat", PackBytes(picture));
    Write("Cop.Pal", PackBytes(palette));
  }
  ~ShowDirectory() { std::filesystem::remove_all(path); }
  void Write(const char* name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(path / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// The set-up (about 6 s of waits) and 30 s of frames, ended by ESC.
void MainSceneHeadless(benchmark::State& state) {
  const ShowDirectory dir;
  constexpr double kEscAtSeconds = 36.0;
  double emulatedSeconds = 0;
  std::size_t framesKept = 0;
  for (auto _ : state) {
    target::MachineConfig config;
    config.directory = dir.path;
    target::ScriptedHost host;
    // Every frame is taken into memory, as the capture does before it hands a frame on.
    target::Frame frame;
    std::size_t frames = 0;
    host.onRetrace = [&](target::Machine& m) {
      target::TakeFrame(m, frame);
      benchmark::DoNotOptimize(frame.pixels.data());
      ++frames;
    };
    host.input().AddTap(static_cast<target::Nanoseconds>(kEscAtSeconds * 1e9), *target::KeyForName("esc"),
                        100 * target::kNanosecondsPerMillisecond);
    target::Machine machine(config, host);
    target::MachineInstallation installed(machine);
    ScrollerInit();
    SetGraphicsMode();
    MainScene();
    emulatedSeconds += static_cast<double>(machine.nowNs()) / 1e9;
    framesKept += frames;
  }
  state.counters["x_real_time"] = benchmark::Counter(emulatedSeconds, benchmark::Counter::kIsRate);
  state.counters["frames"] = static_cast<double>(framesKept) / static_cast<double>(state.iterations());
}
BENCHMARK(MainSceneHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
