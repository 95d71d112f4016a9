/*
 * Converts a song held as note numbers and byte counts into the periods and word counts a module
 * file stores, then passes the result to the sound library's writer. Song-wide limits are checked
 * first, then each sample and cell as it is converted, so a value out of range throws before any
 * file bytes exist. The caller's song is only read.
 */
#include "makedata/music/mod_writer.h"

#include <algorithm>
#include <stdexcept>

namespace music {
namespace {

using target::sound::ModFile;
using target::sound::ModFileCell;
using target::sound::ModFileSample;

ModFileSample FileSample(const ModSample& s) {
  // Odd sizes are refused because the halving below would silently drop a byte.
  if (s.data.size() % 2 != 0 || s.loopStart % 2 != 0 || s.loopLength % 2 != 0 ||
      s.loopStart + s.loopLength > s.data.size() || s.volume > 64 || s.finetune > 15) {
    throw std::invalid_argument("sample cannot be stored: " + s.name);
  }
  ModFileSample f;
  f.name = s.name;
  f.data = s.data;
  f.finetune = s.finetune;
  f.volume = s.volume;
  // A loop is stored in words; "no loop" the way trackers write it: from 0, one word.
  f.loopStartWords = static_cast<std::uint16_t>(s.loopLength ? s.loopStart / 2 : 0);
  // The bells' loop of 190 bytes from 12,160 becomes 95 words from word 6,080; a drum with no loop
  // becomes 0 and 1.
  f.loopLengthWords = static_cast<std::uint16_t>(s.loopLength ? s.loopLength / 2 : 1);
  return f;
}

ModFileCell FileCell(const ModCell& c) {
  if (c.sample < 0 || c.sample > kSampleSlots || c.note < -1 || c.note >= kNotes || c.effect < 0 || c.effect > 15 ||
      c.param < 0 || c.param > 255) {
    throw std::invalid_argument("pattern cell out of range");
  }
  // Note 0 is a real pitch, so the test is for >= 0; a period of 0 stands for no note.
  return {c.note >= 0 ? target::sound::NotePeriod(c.note) : std::uint16_t{0}, static_cast<std::uint8_t>(c.sample),
          static_cast<std::uint8_t>(c.effect), static_cast<std::uint8_t>(c.param)};
}

}  // namespace

std::vector<std::uint8_t> WriteModule(const ModSong& song) {
  // The empty test also guards the max_element below, whose result could not be dereferenced for
  // an empty order list.
  if (song.samples.size() > kSampleSlots || song.orders.empty() ||
      song.orders.size() > static_cast<std::size_t>(target::sound::kOrderListSize)) {
    throw std::invalid_argument("module needs 1..128 orders and at most 31 samples");
  }
  // Players that take the pattern count from the order list would read a pattern it skips as
  // sample data, so every stored pattern must be played.
  const std::size_t patternCount = *std::max_element(song.orders.begin(), song.orders.end()) + 1u;
  if (patternCount != song.patterns.size()) throw std::invalid_argument("order list and patterns disagree");

  ModFile file;
  file.title = song.title;
  file.orders = song.orders;
  for (const ModSample& s : song.samples) file.samples.push_back(FileSample(s));
  file.patterns.resize(song.patterns.size());
  for (std::size_t p = 0; p < song.patterns.size(); ++p)
    for (int row = 0; row < kRowsPerPattern; ++row)
      for (int c = 0; c < kChannels; ++c)
        file.patterns[p][static_cast<std::size_t>(row * kChannels + c)] =
            FileCell(song.patterns[p][static_cast<std::size_t>(row)][static_cast<std::size_t>(c)]);
  return target::sound::WriteModFile(file);
}

}  // namespace music
