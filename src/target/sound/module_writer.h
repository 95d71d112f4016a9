// Writing 4-channel MOD files: the one byte layout that the composer of the show's module and
// the tests' hand-made modules share, beside the parser that reads it back. Fields are taken as
// the file stores them, so a test can write the departures real files have (volumes above 64,
// a finetune's high nibble, loops past the sample, patterns the order list never names); what a
// field cannot hold at all is refused.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "target/sound/mod_module.h"
#include "target/sound/period_table.h"

namespace target::sound {

struct ModFileSample {
  std::string name;                   // up to 22 characters
  std::vector<std::int8_t> data;      // an even number of bytes, at most 128 KiB - 2
  std::uint8_t finetune = 0;          // the byte as stored; trackers write 0..15
  std::uint8_t volume = 64;           // as stored; trackers write 0..64
  std::uint16_t loopStartWords = 0;   // a 15-sample file stores it in bytes: twice this
  std::uint16_t loopLengthWords = 1;  // 1 = plays once
};

struct ModFileCell {
  std::uint16_t period = 0;  // 0 = no note; 12 bits
  std::uint8_t sample = 0;   // 0 = none, 1..31 (the file has room for up to 255)
  std::uint8_t effect = 0;   // 0..15
  std::uint8_t param = 0;
  bool operator==(const ModFileCell&) const = default;
};

// Row by row, kChannels cells a row.
using ModFilePattern = std::array<ModFileCell, kRowsPerPattern * kChannels>;

enum class ModFileLayout {
  k31Samples,  // 31 sample records and a tag after the order list
  k15Samples,  // the oldest layout: 15 records, no tag, loop starts in bytes
};

struct ModFile {
  ModFileLayout layout = ModFileLayout::k31Samples;
  std::string title;         // up to 20 characters
  std::string tag = "M.K.";  // 4 characters, or none; 31-sample layout only
  // Slot 1 first; the slots after the last are written as trackers leave them: no data, volume
  // 0, no loop.
  std::vector<ModFileSample> samples;
  std::vector<ModFilePattern> patterns;  // all stored, whether or not the order list names them
  std::vector<std::uint8_t> orders;      // 1..128 pattern numbers, each of a stored pattern
  std::uint8_t restart = 127;            // the byte after the song length
};

// The file's bytes. Throws std::invalid_argument for a field its place in the file cannot hold.
std::vector<std::uint8_t> WriteModFile(const ModFile& file);

// The period a tracker writes for note 0..35 (C-1..B-3) at finetune 0..15, from the replayer's
// own table, so a written note plays at exactly the pitch the replayer gives it.
constexpr std::uint16_t NotePeriod(int note, int finetune = 0) {
  if (note < 0 || note >= kNotesPerFinetune || finetune < 0 || finetune >= kFinetunes)
    throw std::invalid_argument("no such note");
  return kPeriodTable[static_cast<std::size_t>(PeriodRow(finetune) + note)];
}

}  // namespace target::sound
