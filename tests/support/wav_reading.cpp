/*
 * Decodes a WAV image held in memory, or loaded whole from a path, into interleaved samples. Only
 * the plain layout with a 44-byte header and the data chunk directly behind it is accepted. Each
 * size and rate field is checked against the others before any sample is read.
 */
#include "support/wav_reading.h"

#include <cstring>
#include <fstream>

namespace kit_testing {
namespace {

// Assembled byte by byte, so the little-endian fields read the same on any host.
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::optional<WavFile> ReadWav(const std::vector<std::uint8_t>& b) {
  if (b.size() < 44) return std::nullopt;
  const std::uint8_t* p = b.data();
  if (std::memcmp(p, "RIFF", 4) || std::memcmp(p + 8, "WAVEfmt ", 8) || std::memcmp(p + 36, "data", 4))
    return std::nullopt;
  const std::uint32_t dataBytes = Get32(p + 40);
  // The RIFF size leaves out its own first 8 bytes: 100 data bytes give a field of 136 and a file
  // of 144.
  if (Get32(p + 4) != 36 + dataBytes || dataBytes != b.size() - 44) return std::nullopt;
  if (Get32(p + 16) != 16 || Get16(p + 20) != 1 || Get16(p + 34) != 16) return std::nullopt;
  WavFile w;
  w.channels = Get16(p + 22);
  w.rateHz = static_cast<int>(Get32(p + 24));
  // 44100 Hz stereo needs 4 bytes per frame and 176400 per second.
  if (Get16(p + 32) != w.channels * 2 || Get32(p + 28) != static_cast<std::uint32_t>(w.rateHz * w.channels * 2))
    return std::nullopt;
  w.samples.resize(dataBytes / 2);
  for (std::size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<std::int16_t>(Get16(p + 44 + 2 * i));
  return w;
}

std::optional<WavFile> ReadWavFile(const std::filesystem::path& path) {
  // Opened at the end so that tellg gives the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return ReadWav(bytes);
}

}  // namespace kit_testing
