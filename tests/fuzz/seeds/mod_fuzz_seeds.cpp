// Writes a small module of every kind the loader reads into the mod fuzzer's corpus directory,
// so that a short fuzzing run starts from each of the loader's paths instead of having to find
// a tag or a plausible 15-sample header by chance. scripts/run-fuzzers runs it before the fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/module_writer.h"

namespace {

using sound_test::Cell;

// Two samples (a looped square, a one-shot ramp), a few notes and effects over three patterns.
sound_test::ModuleWriter Classic() {
  sound_test::ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(16));
  writer.AddSample(sound_test::OneShotRamp(40));
  writer.SetOrders({0, 2, 1});
  writer.Set(0, 0, 0, Cell{428, 1, 0, 0});
  writer.Set(0, 4, 1, Cell{339, 2, 0x4, 0x44});
  writer.Set(1, 0, 2, Cell{285, 1, 0x3, 0x08});
  writer.Set(2, 8, 3, Cell{254, 2, 0xE, 0xC3});
  writer.Set(2, 16, 0, Cell{0, 0, 0xF, 0x03});
  return writer;
}

// The classic module's header and samples under `tag`, with `patterns` patterns of `channels`
// cells between them; each pattern holds a note on every channel of its first row.
std::vector<std::uint8_t> MultiChannel(const std::string& tag, int channels, int patterns) {
  const std::vector<std::uint8_t> classic = Classic().Bytes(tag);
  constexpr std::size_t kSampleBytes = 2 * 16 + 2 * 40;
  std::vector<std::uint8_t> bytes(classic.begin(), classic.begin() + 1084);
  for (int p = 0; p < patterns; ++p)
    for (int cell = 0; cell < 64 * channels; ++cell) {
      const bool note = cell < channels;
      const std::uint8_t noteBytes[4] = {0x01, 0xAC, static_cast<std::uint8_t>(cell % 2 == 0 ? 0x10 : 0x2A), 0x04};
      for (int i = 0; i < 4; ++i) bytes.push_back(note ? noteBytes[i] : 0);
    }
  bytes.insert(bytes.end(), classic.end() - kSampleBytes, classic.end());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mod_fuzz_seeds DIR\n");
    return 64;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds = {
      {"mk", Classic().Bytes()},
      {"flt4", Classic().Bytes("FLT4")},
      {"fest", Classic().Bytes("FEST")},
      {"fifteen", Classic().Bytes15()},
      {"2chn", MultiChannel("2CHN", 2, 3)},
      {"6chn", MultiChannel("6CHN", 6, 3)},
      {"8chn", MultiChannel("8CHN", 8, 3)},
      {"flt8", MultiChannel("FLT8", 8, 3)},  // orders 0, 2, 1 read as halves: 0, 1, 0
      {"cd81", MultiChannel("CD81", 8, 3)},
      {"tdz3", MultiChannel("TDZ3", 3, 3)},
      {"16ch", MultiChannel("16CH", 16, 3)},
      {"32cn", MultiChannel("32CN", 32, 3)},
  };
  // Digital Tracker: four more header bytes after the tag.
  auto digitalTracker = MultiChannel("FA08", 8, 3);
  digitalTracker.insert(digitalTracker.begin() + 1084, {0, 0, 0, 0x40});
  seeds.push_back({"fa08", digitalTracker});
  // A 15-sample module whose title and names hold bytes that are no text.
  auto binaryNames = Classic().Bytes15();
  for (const std::size_t at : {0u, 9u, 20u, 41u, 55u}) binaryNames[at] = static_cast<std::uint8_t>(0xA0 + at);
  seeds.push_back({"fifteen-binary-names", binaryNames});
  // Patterns stored beyond the order list's highest: the samples start after them.
  auto unnamed = Classic();
  unnamed.Set(4, 0, 0, Cell{214, 1, 0, 0});
  seeds.push_back({"unnamed-patterns", unnamed.Bytes()});
  // Cut short inside the patterns and inside the sample data.
  auto cutPatterns = Classic().Bytes();
  cutPatterns.resize(1084 + 1500);
  seeds.push_back({"cut-in-patterns", cutPatterns});
  auto cutSamples = Classic().Bytes();
  cutSamples.resize(cutSamples.size() - 50);
  seeds.push_back({"cut-in-samples", cutSamples});
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(dir / ("seed-" + name + ".mod"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "mod_fuzz_seeds: cannot write into %s\n", dir.c_str());
      return 73;
    }
  }
  return 0;
}
