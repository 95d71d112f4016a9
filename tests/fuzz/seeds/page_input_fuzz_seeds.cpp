// Writes inputs of the page fuzzer's form (options, NUL, script, NUL, module bytes) into its
// corpus directory: each sound device answered at a rate, with the options that change the
// hardware and the sound, over a small module, so that a short run starts inside the kit.
// scripts/run-fuzzers runs it before the fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/module_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_input_fuzz_seeds DIR\n");
    return 64;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  sound_test::ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(16));
  writer.SetOrders({0});
  writer.Set(0, 0, 0, sound_test::Cell{428, 1, 0, 0});
  writer.Set(0, 8, 3, sound_test::Cell{214, 1, 0xC, 0x20});
  const std::vector<std::uint8_t> module = writer.Bytes();
  const struct {
    const char* name;
    const char* options;
    const char* script;
  } kSeeds[] = {
      {"speaker", "", "0.5 type a\n1 type 8000\\n\n"},
      {"lpt", "--lpt\n2", "0.5 type b\n1 type 22050\\n\n"},
      {"blaster", "--sb\n240\n--interp\nlinear", "0.5 type h\n1 type 44100\\n\n3 tap Esc\n"},
      {"source", "--audio\nclean", "0.5 type l\n1 type 11025\\n\n"},
      {"stereo", "--stereo-on-1\n1\n--cpu-speed\n4", "0.5 type s\n1 type 48000\\n\n"},
      {"silence", "--dos-memory\n8\n--time-of-day\n23:59:59", "0.5 type p\n1 type 6000\\n\n"},
  };
  for (const auto& seed : kSeeds) {
    std::string bytes = std::string(seed.options) + '\0' + seed.script + '\0';
    bytes.append(module.begin(), module.end());
    std::ofstream(dir / (std::string("seed-") + seed.name), std::ios::binary) << bytes;
  }
  return 0;
}
