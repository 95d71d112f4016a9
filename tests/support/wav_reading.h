// Reads back the 16-bit PCM WAV files the machine writes, checking their header on the way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kit_testing {

struct WavFile {
  int rateHz = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// Nothing when the header is not a consistent 16-bit PCM header whose sizes match the file.
std::optional<WavFile> ReadWav(const std::vector<std::uint8_t>& bytes);
std::optional<WavFile> ReadWavFile(const std::filesystem::path& path);

}  // namespace kit_testing
