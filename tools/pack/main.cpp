// pack IN OUT: writes the packed form of IN to OUT, the form the show's unpacker expands.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/packer.h"

// Holds the whole input in memory, packs it in one call and only then opens the output, so an
// input that cannot be opened leaves an existing OUT untouched. Exits with 2 for wrong usage, 1
// for a file error.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pack: cannot read %s\n", argv[1]);
    return 1;
  }
  // Stream buffer iterators take each byte as it is; istream_iterator would skip whitespace bytes.
  const std::vector<std::uint8_t> plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    std::fprintf(stderr, "pack: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::uint8_t> packed = PackBytes(plain);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  // Closing flushes the last buffered bytes, so the test below also catches a write that fails
  // only then, such as on a full disk; the destructor would drop that error.
  out.close();
  if (!out) {
    std::fprintf(stderr, "pack: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %zu bytes -> %s: %zu bytes\n", argv[1], plain.size(), argv[2], packed.size());
  return 0;
}
