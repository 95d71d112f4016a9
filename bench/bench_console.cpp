// The viewer's console drawn for one frame: building its view from the machine, drawing the
// panels and blending them onto the picture, at the window's default 1280x960 (RGB) and the
// video's 640x480 (YUV planes). Goal: at most 1 ms a frame on the thread that draws it.
#include <benchmark/benchmark.h>

#include <vector>

#include "target/frontends/video/overlay_blend.h"
#include "target/machine/scanout.h"
#include "target/runner/console/console_overlay.h"

namespace {

// A main-scene-like view: a full palette with the bars' entries written, music on four channels,
// a dozen chapters on the timeline.
target::ConsoleView BusyView() {
  target::ConsoleView v;
  for (int i = 0; i < 768; ++i) v.dac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7) % 64);
  for (int e = 50; e <= 164; ++e) v.dacWritten.set(static_cast<std::size_t>(e));
  v.nowNs = 55'000'000'000;
  v.frame = 3855;
  v.steps.retraceWaits = 700;
  for (int c = 0; c < 12; ++c)
    v.chapters.push_back({c * 8'000'000'000LL, static_cast<std::uint64_t>(c) * 560, "Chapter.Dat"});
  v.chapter = v.chapters[6];
  v.timelineEndNs = 104'000'000'000;
  v.music.playing = true;
  v.music.songLength = 25;
  for (auto& ch : v.music.channels) ch = {428, 3, 48, 180};
  return v;
}

void DrawAndBlendRgb(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  target::ConsoleView v = BusyView();
  target::OverlayLayer layer(w, h);
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * h, 0xFF204060u);
  for (auto _ : state) {
    ++v.frame;
    target::DrawConsole(v, layer);
    layer.BlendOnto(picture.data());
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(DrawAndBlendRgb)->Args({1280, 960})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void DrawAndBlendVideoYuv(benchmark::State& state) {
  target::ConsoleView v = BusyView();
  target::OverlayLayer layer(640, 480);
  std::vector<std::uint8_t> planes(3 * 640 * 480, 100);
  for (auto _ : state) {
    ++v.frame;
    target::DrawConsole(v, layer);
    target::BlendOntoYuv(layer, planes.data());
    benchmark::DoNotOptimize(planes.data());
  }
}
BENCHMARK(DrawAndBlendVideoYuv)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
