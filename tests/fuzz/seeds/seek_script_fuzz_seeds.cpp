// Writes scripts of seeks into the seek fuzzer's corpus directory: back, forward past the
// run's end, to power-on, twice in a row, and with keys before and after a seek's target.
// scripts/run-fuzzers runs it before the fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seek_script_fuzz_seeds DIR\n");
    return 64;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    const char* script;
  } kSeeds[] = {
      {"back", "2 tap Esc\n3 seek 1.5\n3.2 tap Space\n"},
      {"forward", "2 seek 6\n6.5 tap Enter\n"},
      {"power-on", "1.5 seek 0\n"},
      {"twice", "2 seek 1.2\n1.4 press Esc\n1.6 seek 3\n3.1 release Esc\n"},
      {"break", "1.8 break\n2 seek 1.7\n"},
      {"quit", "2.5 quit\n2.6 seek 2\n"},
  };
  for (const auto& seed : kSeeds) {
    std::ofstream out(dir / (std::string("seed-") + seed.name), std::ios::binary);
    out << seed.script;
    if (!out) return 73;
  }
  return 0;
}
