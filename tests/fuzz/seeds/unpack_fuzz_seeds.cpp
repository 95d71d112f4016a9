// Writes packed files of each kind the unpacker meets into its fuzzer's corpus directory: a
// screen of long runs, literals, the marker byte itself, counts that chain, a palette. So a
// short fuzzing run starts from every branch of the format instead of finding the marker by
// chance. scripts/run-fuzzers runs it before the fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/packer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: unpack_fuzz_seeds DIR\n");
    return 64;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  std::vector<std::uint8_t> screen(64000), noise(3000), markers(600), palette(768);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i / 3200 * 13);  // bands
  std::uint32_t state = 12345;
  for (auto& b : noise) b = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 24);
  for (std::size_t i = 0; i < markers.size(); ++i) markers[i] = i % 7 < 4 ? 0xFE : static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i / 3 % 64);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds = {
      {"screen", screen}, {"noise", noise}, {"markers", markers}, {"palette", palette}, {"one-run", std::vector<std::uint8_t>(70000, 9)}};
  for (const auto& [name, plain] : seeds) {
    const std::vector<std::uint8_t> packed = PackBytes(plain);
    std::ofstream(dir / ("seed-" + name), std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  }
  return 0;
}
