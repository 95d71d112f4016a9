// Reads back the .y4m files the video writer makes (4:4:4, one header line, FRAME lines).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

struct Y4m {
  int width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // Y, Cb, Cr planes
  bool wellFormed = false;  // header as expected and no partial frame at the end
};

Y4m ReadY4m(const std::filesystem::path& path);

// The samples of a 16-bit WAV file as the wav writer makes it (44-byte header).
std::vector<std::int16_t> ReadWavSamples(const std::filesystem::path& path);

}  // namespace testing_support
