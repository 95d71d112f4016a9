// The host stream's cost per device: seconds of 48 kHz audio the kit renders per CPU second
// from the show's module (build/data/DATA3), replayer, device chain and resampling included.
// The window's audio callback pulls 20 ms at a time, so anything far above real time is fine.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "target/audio/linear_resampler.h"
#include "target/audio/speaker_filter.h"
#include "target/runner/scripted_host.h"
#include "target/services/kit/kit.h"
#include "target/machine/machine.h"
#include "target/sound/paula_voice.h"

namespace {

constexpr std::size_t kCallbackFrames = 960;  // 20 ms

// Benchmarks land in build/, beside the data set's folder.
std::vector<std::uint8_t> ShowModule() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  std::ifstream in(self.parent_path() / "data" / "DATA3", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The widest vectors the CPU has, or what a CPU with SSE4.1 and no AVX2 runs (the page runs the
// same 128-bit code): the speaker's filter in 128-bit lanes, or without lanes, following the
// resampler.
enum class Vectors { kWidest, k128, k128NoFilterLanes };

void HostStream(benchmark::State& state, std::uint16_t device, std::uint16_t rate, bool clean,
                Vectors vectors = Vectors::kWidest) {
  const std::vector<std::uint8_t> module = ShowModule();
  if (module.empty()) {
    state.SkipWithError("no DATA3: build the dataset target first");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("xmas93-bench-kit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "DATA3", std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));

  target::MachineConfig config;
  config.directory = dir;
  config.cleanAudio = clean;
  target::ScriptedHost host;
  target::Machine machine(config, host);
  target::SoundKit& kit = machine.kit();
  kit.Volume(255, 255, 255, 255);
  if (kit.Start(device, rate, 0, 4, "DATA3") != 0) {
    state.SkipWithError("the module did not start");
    return;
  }
  using Width = target::audio::SpeakerLowPass::LaneWidth;
  const bool wide = vectors == Vectors::kWidest;
  target::sound::AllowWideGroupMix(wide);
#if defined(XMAS93_RESAMPLE_WIDE)
  target::audio::LinearResampler::AllowWide(wide);
#endif
  target::audio::SpeakerLowPass::AllowLanes(wide                       ? Width::k256
                                            : vectors == Vectors::k128 ? Width::k128
                                                                       : Width::kNone);
  std::vector<std::int16_t> buffer(2 * kCallbackFrames);
  for (auto _ : state) {
    kit.RenderHostAudio(buffer.data(), kCallbackFrames);
    benchmark::DoNotOptimize(buffer.data());
  }
  target::sound::AllowWideGroupMix(true);
#if defined(XMAS93_RESAMPLE_WIDE)
  target::audio::LinearResampler::AllowWide(true);
#endif
  target::audio::SpeakerLowPass::AllowLanes(Width::k256);
  kit.Stop();
  std::filesystem::remove_all(dir);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kCallbackFrames / target::kHostAudioRate, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(HostStream, PcSpeaker22050, 0, 22'050, false);
BENCHMARK_CAPTURE(HostStream, DacLpt1_22050, 1, 22'050, false);
BENCHMARK_CAPTURE(HostStream, DacStereo22050, 4, 22'050, false);
BENCHMARK_CAPTURE(HostStream, SoundBlaster22050, 7, 22'050, false);
BENCHMARK_CAPTURE(HostStream, SoundSource, 11, 22'050, false);
BENCHMARK_CAPTURE(HostStream, DacLpt1_48000, 1, 48'000, false);
BENCHMARK_CAPTURE(HostStream, Clean, 1, 22'050, true);
BENCHMARK_CAPTURE(HostStream, PcSpeaker22050_128, 0, 22'050, false, Vectors::k128);
BENCHMARK_CAPTURE(HostStream, PcSpeaker22050_128NoFilterLanes, 0, 22'050, false, Vectors::k128NoFilterLanes);

}  // namespace

BENCHMARK_MAIN();
