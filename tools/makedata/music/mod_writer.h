// A 4-channel, 31-sample module in the M.K. layout: the in-memory form the composition builds,
// in notes and bytes, and its file through the sound library's module writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "target/sound/module_writer.h"

namespace music {

inline constexpr int kChannels = target::sound::kChannels;
inline constexpr int kRowsPerPattern = target::sound::kRowsPerPattern;
inline constexpr int kSampleSlots = target::sound::kMaxSamples;
inline constexpr int kNotes = target::sound::kNotesPerFinetune;  // C-1 .. B-3

struct ModSample {
  std::string name;               // up to 22 characters
  std::vector<std::int8_t> data;  // an even number of bytes
  std::uint8_t volume = 64;       // 0..64
  std::uint8_t finetune = 0;      // 0..15
  std::size_t loopStart = 0;      // bytes, even
  std::size_t loopLength = 0;     // bytes, even; 0 = plays once
};

struct ModCell {
  int sample = 0;  // 1..31, 0 = none
  int note = -1;   // 0..35 (C-1 .. B-3), -1 = none
  int effect = 0;  // 0..15
  int param = 0;   // 0..255
  bool HasEffect() const { return effect != 0 || param != 0; }
  bool operator==(const ModCell&) const = default;
};

using ModRow = std::array<ModCell, kChannels>;
using ModPattern = std::array<ModRow, kRowsPerPattern>;

struct ModSong {
  std::string title;               // up to 20 characters
  std::vector<ModSample> samples;  // slot 1 first; at most 31
  std::vector<ModPattern> patterns;
  std::vector<std::uint8_t> orders;  // 1..128 pattern numbers
};

// The module file, notes at their finetune-0 periods. Throws std::invalid_argument for a song
// that is not a plain M.K. module every player reads alike: besides what the file cannot hold,
// a sample that is odd, loops past its end or is louder than 64, or a pattern the orders skip.
std::vector<std::uint8_t> WriteModule(const ModSong& song);

}  // namespace music
