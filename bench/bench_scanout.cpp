// The cost of turning one frame into RGBA pixels: 320x200 graphics (goal: under 30 us) and
// the 80x25 text screen.
#include <benchmark/benchmark.h>

#include "target/machine/scanout.h"

namespace {

void GraphicsFrameToArgb(benchmark::State& state) {
  target::Frame f;
  f.mode = target::VideoMode::kGraphics320x200;
  f.dac = target::DefaultGraphicsPalette();
  // The index times 7 plus the row number, cut to a byte, spreads the pixels over the palette:
  // pixel 320, the first of row 1, gets 2241 mod 256 = 193.
  for (int i = 0; i < target::kVisibleBytes; ++i) f.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  std::vector<std::uint32_t> out;
  for (auto _ : state) {
    target::FrameToArgb(f, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(GraphicsFrameToArgb)->Unit(benchmark::kMicrosecond);

void TextFrameToArgb(benchmark::State& state) {
  target::Frame f;
  f.mode = target::VideoMode::kText80x25;
  f.dac = target::DefaultTextPalette();
  for (std::size_t i = 0; i < f.text.size(); ++i)
    f.text[i] = static_cast<std::uint16_t>(((i % 15 + 1) << 8) | (0x20 + i % 95));
  f.cursorOn = true;
  std::vector<std::uint32_t> out;
  for (auto _ : state) {
    target::FrameToArgb(f, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(TextFrameToArgb)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
