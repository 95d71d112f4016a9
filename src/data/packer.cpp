#include "data/packer.h"

// Placeholder: every byte as a one-byte run (valid, never small).
std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> plain) {
  std::vector<std::uint8_t> out;
  for (const std::uint8_t b : plain) {
    if (b == 0xFE) {
      out.insert(out.end(), {0xFE, 0x01, 0xFE});
    } else {
      out.push_back(b);
    }
  }
  return out;
}
