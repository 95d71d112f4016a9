// Seconds of audio per CPU second: the replayer and the stereo fold, side by side with
// libopenmpt and libxmp on the same module in memory, where those libraries are installed:
// without interpolation (libopenmpt's filter length 1, libxmp's nearest) and linear (filter
// length 2, libxmp's linear). The four-channel module is Debian ri-li-data's menu.mod when
// present, otherwise a busy generated one (loops, arpeggio, vibrato, slides); the eight-channel
// one (the *_8ch benchmarks) is generated: every channel sounding all through, with effects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "sound/module_writer.h"
#include "target/sound/paula_voice.h"
#include "target/sound/replayer.h"

#ifdef XMAS93_HAVE_OPENMPT
#include <libopenmpt/libopenmpt.hpp>
#endif
#ifdef XMAS93_HAVE_XMP
#include <xmp.h>
#endif

namespace {

// ModuleBytes tries this path first and falls back to GeneratedModule when it cannot be opened, so
// figures from two machines compare only if both played the same module.
constexpr const char* kRealModule = "/usr/share/games/ri-li/Ri-li/Sounds/menu.mod";
// Frames rendered per iteration, about 23 ms at 44100 Hz. Report turns iterations into seconds
// with this constant, so a benchmark that renders another block size would report a wrong speed.
constexpr std::size_t kBlockFrames = 1024;

// Lays out a four-channel MOD by hand: 1084 bytes of header, one pattern of 64 rows by 16 bytes,
// then the sample data. Words in the header are big-endian and count pairs of bytes, so 2000 is
// stored as 07 D0 and means 4000 bytes.
std::vector<std::uint8_t> GeneratedModule() {
  std::vector<std::uint8_t> m(1084 + 1024, 0);
  const int words = 2000;
  for (int s = 0; s < 4; ++s) {
    const std::size_t at = 20 + static_cast<std::size_t>(s) * 30;
    m[at + 22] = words >> 8;
    m[at + 23] = words & 0xFF;
    m[at + 25] = 48;
    m[at + 28] = words >> 8;  // looped whole
    m[at + 29] = words & 0xFF;
  }
  // The song is one position long. The order table after it stays zero, so that position plays
  // pattern 0, the one filled in below.
  m[950] = 1;
  m[1080] = 'M', m[1081] = '.', m[1082] = 'K', m[1083] = '.';
  const int periods[] = {428, 339, 285, 214};
  const int effects[] = {0x037, 0x448, 0x102, 0xA01};
  for (int row = 0; row < 64; ++row)
    for (int c = 0; c < 4; ++c) {
      const std::size_t at = 1084 + static_cast<std::size_t>(row) * 16 + static_cast<std::size_t>(c) * 4;
      // A note starts on every eighth row and the channels are offset in the table: row 8, channel
      // 1 takes periods[2], 285. On the rows between, period and sample are both 0, which starts
      // no note and leaves the looped sample sounding under the effect.
      const int period = row % 8 == 0 ? periods[(row / 8 + c) % 4] : 0;
      const int sample = period ? c + 1 : 0;
      const int effect = effects[(row / 4 + c) % 4];
      // A cell packs the sample number's high nibble with the period's top bits, then the period's
      // low byte, the sample's low nibble with the effect number, and the effect's parameter. Row
      // 0, channel 1 has sample 2, period 339 (0x153) and effect 0x448, giving 01 53 24 48.
      m[at] = static_cast<std::uint8_t>((sample & 0xF0) | period >> 8);
      m[at + 1] = static_cast<std::uint8_t>(period);
      m[at + 2] = static_cast<std::uint8_t>((sample & 0x0F) << 4 | effect >> 8);
      m[at + 3] = static_cast<std::uint8_t>(effect);
    }
  // Sample data follows the pattern in header order, with exactly the length the headers announce.
  // The values are signed sawtooth waves stored as two's complement bytes, -128 becoming 0x80; a
  // larger s gives a steeper wave.
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 2 * words; ++i) m.push_back(static_cast<std::uint8_t>((i * (s + 3)) % 256 - 128));
  return m;
}

// Eight channels, each a looped sample at its own notes, changing every four rows, with an
// effect of its own going on (arpeggio, slides, vibrato, tremolo, volume slides).
std::vector<std::uint8_t> EightChannelModule() {
  sound_test::ModuleWriter writer;
  writer.SetChannelCount(8);
  for (int s = 0; s < 4; ++s) {
    sound_test::TestSample sample;
    for (int i = 0; i < 4000; ++i) sample.data.push_back(static_cast<std::int8_t>((i * (s + 3)) % 256 - 128));
    sample.volume = 48;
    sample.replenWords = 2000;  // looped whole
    writer.AddSample(sample);
  }
  // One effect and parameter per channel, indexed by c and repeated on all 64 rows, so that effect
  // work goes on between notes too.
  const std::uint8_t effects[][2] = {{0x0, 0x37}, {0x4, 0x48}, {0x1, 0x02}, {0xA, 0x01},
                                     {0x7, 0x36}, {0x2, 0x02}, {0x6, 0x01}, {0x0, 0x47}};
  for (int row = 0; row < 64; ++row)
    for (int c = 0; c < 8; ++c) {
      const bool note = row % 4 == 0;
      // Channels start three notes apart and climb one note every four rows. The modulo keeps the
      // index within 36 notes: row 60, channel 7 gives 15 + 21 = 36, which wraps to 0.
      const auto period = note ? target::sound::NotePeriod((row / 4 + 3 * c) % 36) : std::uint16_t{0};
      // Four samples serve eight channels, so channels 0 and 4 both play sample 1. Sample number 0
      // on the rows between notes means no new sample.
      writer.Set(0, row, c,
                 {period, static_cast<std::uint8_t>(note ? 1 + c % 4 : 0), effects[c][0], effects[c][1]});
    }
  return writer.Bytes("8CHN");
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and later benchmarks play identical bytes.
const std::vector<std::uint8_t>& EightChannelBytes() {
  static const std::vector<std::uint8_t> bytes = EightChannelModule();
  return bytes;
}

const std::vector<std::uint8_t>& ModuleBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream file(kRealModule, std::ios::binary);
    if (file) return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s not found; benchmarking a generated module\n", kRealModule);
    return GeneratedModule();
  }();
  return bytes;
}

// Call it after the timing loop, when the iteration count is final. kIsRate divides the audio
// seconds by the measured CPU time: 1000 blocks at 44100 Hz are about 23.2 s of audio, so 0.01 s
// of CPU reports about 2320.
void Report(benchmark::State& state, int rate) {
  const double seconds = static_cast<double>(state.iterations()) * kBlockFrames / rate;
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// Which group mix the replayer runs on: the widest the CPU has, or SSE4.1's 128-bit vectors
// (on a CPU with AVX2 the *_Sse41 benchmarks measure the kernel a CPU without it would run).
enum class Kernel { kWidest, kSse41 };

// Parsing and set-up happen before the loop and are not timed. The replayer is kept across
// iterations, so successive blocks move on through the song rather than measuring its opening
// again and again.
void Ours(benchmark::State& state, int rate, target::sound::Interpolation interpolation,
          const std::vector<std::uint8_t>& bytes = ModuleBytes(), Kernel kernel = Kernel::kWidest) {
  const auto module = target::sound::Module::Parse(bytes);
  if (!module) return state.SkipWithError("module does not parse");
  target::sound::ReplayerOptions options;
  options.rate = rate;
  options.interpolation = interpolation;
  target::sound::Replayer replayer(*module, options);
  std::vector<std::int16_t> stereo(2 * kBlockFrames);
  // The switch belongs to no particular replayer, so it is set for both kernels here and put back
  // to wide after the loop; otherwise a *_Sse41 run would carry over into the benchmarks after it.
  target::sound::AllowWideGroupMix(kernel == Kernel::kWidest);
  for (auto _ : state) {
    replayer.RenderStereo(stereo.data(), kBlockFrames, 100);
    benchmark::DoNotOptimize(stereo.data());
  }
  target::sound::AllowWideGroupMix(true);
  Report(state, rate);
}

using target::sound::Interpolation;
void BM_Xmas93Nearest44100(benchmark::State& s) { Ours(s, 44100, Interpolation::kNearest); }
void BM_Xmas93Nearest22050(benchmark::State& s) { Ours(s, 22050, Interpolation::kNearest); }
void BM_Xmas93Linear44100(benchmark::State& s) { Ours(s, 44100, Interpolation::kLinear); }
void BM_Xmas93Nearest44100_8ch(benchmark::State& s) { Ours(s, 44100, Interpolation::kNearest, EightChannelBytes()); }
void BM_Xmas93Linear44100_8ch(benchmark::State& s) { Ours(s, 44100, Interpolation::kLinear, EightChannelBytes()); }
// The kernel is the last parameter, so the default module has to be written out to reach it.
void BM_Xmas93Nearest44100_Sse41(benchmark::State& s) {
  Ours(s, 44100, Interpolation::kNearest, ModuleBytes(), Kernel::kSse41);
}
void BM_Xmas93Linear44100_Sse41(benchmark::State& s) {
  Ours(s, 44100, Interpolation::kLinear, ModuleBytes(), Kernel::kSse41);
}
void BM_Xmas93Nearest44100_8ch_Sse41(benchmark::State& s) {
  Ours(s, 44100, Interpolation::kNearest, EightChannelBytes(), Kernel::kSse41);
}
void BM_Xmas93Linear44100_8ch_Sse41(benchmark::State& s) {
  Ours(s, 44100, Interpolation::kLinear, EightChannelBytes(), Kernel::kSse41);
}
BENCHMARK(BM_Xmas93Nearest44100);
BENCHMARK(BM_Xmas93Nearest22050);
BENCHMARK(BM_Xmas93Linear44100);
BENCHMARK(BM_Xmas93Nearest44100_8ch);
BENCHMARK(BM_Xmas93Linear44100_8ch);
BENCHMARK(BM_Xmas93Nearest44100_Sse41);
BENCHMARK(BM_Xmas93Linear44100_Sse41);
BENCHMARK(BM_Xmas93Nearest44100_8ch_Sse41);
BENCHMARK(BM_Xmas93Linear44100_8ch_Sse41);

#ifdef XMAS93_HAVE_OPENMPT
void Libopenmpt(benchmark::State& state, int filterLength, const std::vector<std::uint8_t>& bytes = ModuleBytes()) {
  openmpt::module module(bytes);
  // Repeat without end: once a song is over, libopenmpt returns no frames, and the remaining
  // iterations would time almost nothing.
  module.set_repeat_count(-1);
  module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, filterLength);
  std::vector<std::int16_t> stereo(2 * kBlockFrames);
  for (auto _ : state) {
    module.read_interleaved_stereo(44100, kBlockFrames, stereo.data());
    benchmark::DoNotOptimize(stereo.data());
  }
  Report(state, 44100);
}
void BM_LibopenmptNearest44100(benchmark::State& s) { Libopenmpt(s, 1); }
void BM_LibopenmptLinear44100(benchmark::State& s) { Libopenmpt(s, 2); }
void BM_LibopenmptNearest44100_8ch(benchmark::State& s) { Libopenmpt(s, 1, EightChannelBytes()); }
void BM_LibopenmptLinear44100_8ch(benchmark::State& s) { Libopenmpt(s, 2, EightChannelBytes()); }
BENCHMARK(BM_LibopenmptNearest44100);
BENCHMARK(BM_LibopenmptLinear44100);
BENCHMARK(BM_LibopenmptNearest44100_8ch);
BENCHMARK(BM_LibopenmptLinear44100_8ch);
#endif

#ifdef XMAS93_HAVE_XMP
void Libxmp(benchmark::State& state, int interpolation, const std::vector<std::uint8_t>& bytes = ModuleBytes()) {
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
    // No module was loaded and no player started, so the context is all there is to free.
    xmp_free_context(context);
    return state.SkipWithError("libxmp cannot load the module");
  }
  xmp_start_player(context, 44100, 0);
  // Set after xmp_start_player, because libxmp accepts this setting only while a player is
  // running.
  xmp_set_player(context, XMP_PLAYER_INTERP, interpolation);
  std::vector<std::int16_t> stereo(2 * kBlockFrames);
  for (auto _ : state) {
    // The size is in bytes: 2048 samples of two bytes make 4096, the same 1024 stereo frames as
    // the other players render. A loop count of 0 lets the module repeat without limit.
    xmp_play_buffer(context, stereo.data(), static_cast<int>(stereo.size() * 2), 0);
    benchmark::DoNotOptimize(stereo.data());
  }
  // Undone in the reverse order of set-up: player, module, context.
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  Report(state, 44100);
}
void BM_LibxmpNearest44100(benchmark::State& s) { Libxmp(s, XMP_INTERP_NEAREST); }
void BM_LibxmpLinear44100(benchmark::State& s) { Libxmp(s, XMP_INTERP_LINEAR); }
void BM_LibxmpNearest44100_8ch(benchmark::State& s) { Libxmp(s, XMP_INTERP_NEAREST, EightChannelBytes()); }
void BM_LibxmpLinear44100_8ch(benchmark::State& s) { Libxmp(s, XMP_INTERP_LINEAR, EightChannelBytes()); }
BENCHMARK(BM_LibxmpNearest44100);
BENCHMARK(BM_LibxmpLinear44100);
BENCHMARK(BM_LibxmpNearest44100_8ch);
BENCHMARK(BM_LibxmpLinear44100_8ch);
#endif

}  // namespace

BENCHMARK_MAIN();
