// A full-screen picture of the show and the palette drawn for it.
#pragma once

#include <array>
#include <cstdint>

struct Picture {
  std::array<std::uint8_t, 64000> pixels{};   // 320x200, row by row
  std::array<std::uint8_t, 768> palette{};    // 256 x red, green, blue, 0..63
  bool hasPalette = true;  // the opening pictures come without one (the scene colours them)
};
