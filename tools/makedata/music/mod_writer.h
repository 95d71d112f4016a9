// A 4-channel, 31-sample module in the M.K. layout: the in-memory form the composition builds
// and the writer that lays it out byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace music {

inline constexpr int kChannels = 4;
inline constexpr int kRowsPerPattern = 64;
inline constexpr int kSampleSlots = 31;
inline constexpr int kOrderSlots = 128;
inline constexpr int kHeaderBytes = 1084;   // title, sample records, order list, tag
inline constexpr int kPatternBytes = kRowsPerPattern * kChannels * 4;
inline constexpr int kNotes = 36;           // C-1 .. B-3

// The period of each of the 36 notes at finetune 0, C-1 first.
extern const std::array<std::uint16_t, kNotes> kNotePeriods;

struct ModSample {
  std::string name;                // up to 22 characters
  std::vector<std::int8_t> data;   // an even number of bytes
  std::uint8_t volume = 64;        // 0..64
  std::uint8_t finetune = 0;       // 0..15
  std::size_t loopStart = 0;       // bytes, even
  std::size_t loopLength = 0;      // bytes, even; 0 = plays once
};

struct ModCell {
  int sample = 0;      // 1..31, 0 = none
  int note = -1;       // 0..35 (C-1 .. B-3), -1 = none
  int effect = 0;      // 0..15
  int param = 0;       // 0..255
  bool HasEffect() const { return effect != 0 || param != 0; }
  bool operator==(const ModCell&) const = default;
};

using ModRow = std::array<ModCell, kChannels>;
using ModPattern = std::array<ModRow, kRowsPerPattern>;

struct ModSong {
  std::string title;                       // up to 20 characters
  std::vector<ModSample> samples;          // slot 1 first; at most 31
  std::vector<ModPattern> patterns;
  std::vector<std::uint8_t> orders;        // 1..128 pattern numbers
};

// The module file. Throws std::invalid_argument for a song that cannot be written as M.K.
std::vector<std::uint8_t> WriteModule(const ModSong& song);

}  // namespace music
