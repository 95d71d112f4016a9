// The whole scripted show, headless, as fast as it goes (emulated seconds per wall second):
// without frames, with every retrace's frame taken into memory (goal: at least 100 times real
// time), with the window's own share of the work (frame taken and handed over, a changed
// picture converted to RGB: the window's CPU over the show at real time, goal under 2 % of a
// core), and with every frame converted into the video's 640x480 YUV planes (no writing).
// The show's data and script: XMAS93_DATA and XMAS93_SCRIPT, by default data/ beside this
// program and examples/show.txt of the source tree above it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "control/entry.h"
#include "target/runner/scripted_host.h"
#include "target/runner/script.h"
#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/frontends/video/frame_scaler.h"
#include "target/frontends/video/video_writer.h"

namespace {

std::filesystem::path BesideProgram(const char* relative) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / relative;
}

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value ? value : BesideProgram(fallback).string();
}

const std::string& ScriptText() {
  static const std::string text = [] {
    std::ifstream in(Setting("XMAS93_SCRIPT", "../examples/show.txt"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// Runs the show once with `atRetrace` called at every retrace; returns emulated seconds.
double RunShow(const std::function<void(target::Machine&)>& atRetrace) {
  target::ScriptedHost host;
  std::string error;
  auto script = target::ParseScript(ScriptText(), error);
  if (!script) throw std::runtime_error("the script: " + error);
  host.input() = std::move(script->input);
  if (atRetrace) host.onRetrace = atRetrace;
  target::MachineConfig config;
  config.directory = Setting("XMAS93_DATA", "data");
  target::Machine machine(config, host);
  target::MachineInstallation installed(machine);
  try {
    ProgramEntry();
  } catch (const target::ProgramExit& exit) {
    if (exit.code != 0) throw std::runtime_error("the show ended with " + std::to_string(exit.code));
  }
  return static_cast<double>(machine.nowNs()) / 1e9;
}

void Measure(benchmark::State& state, const std::function<void(target::Machine&)>& atRetrace) {
  double emulated = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    emulated += RunShow(atRetrace);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["x_real_time"] = emulated / wall;
  state.counters["show_s"] = emulated / static_cast<double>(state.iterations());
  // The same work spread over the show played at real time.
  state.counters["cpu_pct_at_real_time"] = 100 * wall / emulated;
}

void WholeShowNoFrames(benchmark::State& state) { Measure(state, nullptr); }
BENCHMARK(WholeShowNoFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

void WholeShowEveryFrameInMemory(benchmark::State& state) {
  target::Frame frame;
  Measure(state, [&](target::Machine& m) {
    target::TakeFrame(m, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  });
}
BENCHMARK(WholeShowEveryFrameInMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's share besides the renderer: the show's thread takes each frame and copies it
// into the mailbox; the main thread copies it out and converts a changed picture to RGB.
void WholeShowWindowWork(benchmark::State& state) {
  target::Frame taken, mailbox, shown, onShow;
  bool haveShown = false;
  std::vector<std::uint32_t> argb;
  Measure(state, [&](target::Machine& m) {
    target::TakeFrame(m, taken);
    mailbox = taken;
    shown = mailbox;
    if (!haveShown || !target::SameImage(shown, onShow)) {
      onShow = shown;
      haveShown = true;
      target::FrameToArgb(onShow, argb);
      benchmark::DoNotOptimize(argb.data());
    }
  });
}
BENCHMARK(WholeShowWindowWork)->Unit(benchmark::kMillisecond)->Iterations(5);

// What --video costs before any byte is written: each changed frame scaled into YUV planes.
void WholeShowVideoConversion(benchmark::State& state) {
  target::FrameScaler scaler(target::kVideoWidth, target::kVideoHeight);
  std::vector<std::uint8_t> planes;
  target::Frame frame, last;
  bool haveLast = false;
  Measure(state, [&](target::Machine& m) {
    target::TakeFrame(m, frame);
    if (haveLast && target::SameImage(frame, last)) return;
    last = frame;
    haveLast = true;
    scaler.ScaleToYuv(frame, planes);
    benchmark::DoNotOptimize(planes.data());
  });
}
BENCHMARK(WholeShowVideoConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

// One graphics frame into the video's planes.
void ScaleOneGraphicsFrame(benchmark::State& state) {
  target::FrameScaler scaler(target::kVideoWidth, target::kVideoHeight);
  target::Frame frame;
  frame.mode = target::VideoMode::kGraphics320x200;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < frame.dac.size(); ++i) frame.dac[i] = static_cast<std::uint8_t>(i % 64);
  std::vector<std::uint8_t> planes;
  for (auto _ : state) {
    scaler.ScaleToYuv(frame, planes);
    benchmark::DoNotOptimize(planes.data());
  }
}
BENCHMARK(ScaleOneGraphicsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
