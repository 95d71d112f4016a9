// Headless speed while the show only waits: emulated seconds per wall second (goal: at least
// 1000 times real time), for a loop of millisecond waits and a loop of retrace waits.
#include <benchmark/benchmark.h>

#include <chrono>

#include "display/display.h"
#include "target/runner/scripted_host.h"
#include "target/runner/keymap.h"
#include "target/machine/machine.h"

namespace {

template <typename Pass>
void RunWaitingLoop(benchmark::State& state, Pass pass) {
  constexpr double kEmulatedSeconds = 60;
  double emulated = 0, wall = 0;
  for (auto _ : state) {
    target::ScriptedHost host;
    target::Machine machine({}, host);
    target::MachineInstallation installed(machine);
    SetGraphicsMode();
    const auto start = std::chrono::steady_clock::now();
    const auto end = machine.nowNs() + static_cast<target::Nanoseconds>(kEmulatedSeconds * 1e9);
    while (machine.nowNs() < end) pass();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emulated += kEmulatedSeconds;
  }
  state.counters["x_real_time"] = emulated / wall;
}

void WaitMillisecondsLoop(benchmark::State& state) {
  RunWaitingLoop(state, [] {
    SetColor(7, 1, 2, 3);
    WaitMilliseconds(10);
  });
}
BENCHMARK(WaitMillisecondsLoop)->Unit(benchmark::kMillisecond);

void WaitRetraceLoop(benchmark::State& state) {
  RunWaitingLoop(state, [] {
    SetColor(50, 1, 2, 3);
    WaitRetrace();
  });
}
BENCHMARK(WaitRetraceLoop)->Unit(benchmark::kMillisecond);

// A scene that polls the keyboard until its key comes (the key is scheduled after the run).
void KeyWaitingPollLoop(benchmark::State& state) {
  constexpr double kEmulatedSeconds = 5;
  double emulated = 0, wall = 0;
  for (auto _ : state) {
    target::ScriptedHost host;
    const auto key = target::KeyForName("Esc");
    host.input().AddTap(static_cast<target::Nanoseconds>(1e12), *key);
    target::Machine machine({}, host);
    target::MachineInstallation installed(machine);
    const auto start = std::chrono::steady_clock::now();
    const auto end = static_cast<target::Nanoseconds>(kEmulatedSeconds * 1e9);
    while (machine.nowNs() < end && !KeyWaiting()) {
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emulated += kEmulatedSeconds;
  }
  state.counters["x_real_time"] = emulated / wall;
}
BENCHMARK(KeyWaitingPollLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
