/*
 * Collects the cells and song-wide effects of one passage, then slices it into module patterns.
 * Cells are written through At straight into the tracks, while speed and tempo changes wait in
 * globals. AppendSection fits that queue into free effect slots of a copy, adds the breaks and
 * pushes patterns and order entries, so it has to run after every part is written.
 */
#include "makedata/music/section.h"

#include <algorithm>
#include <stdexcept>

namespace music {

Section::Section(int rowCount, int patternRows) : rows(rowCount), rowsPerPattern(patternRows) {
  if (rows <= 0 || patternRows <= 0 || patternRows > kRowsPerPattern) {
    throw std::invalid_argument("bad section shape");
  }
  for (auto& track : tracks) track.assign(static_cast<std::size_t>(rows), ModCell{});
}

ModCell& Section::At(int channel, int row) {
  if (channel < 0 || channel >= kChannels || row < 0 || row >= rows) {
    throw std::out_of_range("cell outside the section");
  }
  return tracks[static_cast<std::size_t>(channel)][static_cast<std::size_t>(row)];
}

void Section::PutGlobalEffect(int row, int effect, int param) {
  if (row < 0 || row >= rows) throw std::out_of_range("effect outside the section");
  globals.push_back({row, effect, param});
}

namespace {

void PlaceGlobalEffect(Section& section, int row, int effect, int param) {
  // Takes the first channel with nothing in its effect slot, so a part's own effect is not
  // overwritten.
  for (int channel : {kBassChannel, kChordChannel, kLeadChannel, kDrumChannel}) {
    ModCell& cell = section.At(channel, row);
    if (!cell.HasEffect()) {
      cell.effect = effect;
      cell.param = param;
      return;
    }
  }
  throw std::logic_error("no free effect slot in row " + std::to_string(row));
}

}  // namespace

void Section::SetSpeedAndTempo(int row, int speed, int tempo) {
  PutGlobalEffect(row, kSetSpeed, speed);
  SetTempo(row, tempo);
}

void Section::SetTempo(int row, int tempo) {
  // One command carries both values: a player reads parameters below 0x20 as ticks per row, so 31
  // would change the speed instead.
  if (tempo < 0x20 || tempo > 0xFF) throw std::invalid_argument("tempo must be 32..255");
  PutGlobalEffect(row, kSetSpeed, tempo);
}

void AppendSection(ModSong& song, const Section& section) {
  Section cut = section;
  for (const Section::GlobalEffect& g : section.globals) PlaceGlobalEffect(cut, g.row, g.effect, g.param);
  for (int start = 0; start < cut.rows; start += cut.rowsPerPattern) {
    const int length = std::min(cut.rowsPerPattern, cut.rows - start);
    // 100 rows cut at 48 give lengths 48, 48 and 4, with breaks in rows 47, 95 and 99.
    if (length < kRowsPerPattern) PlaceGlobalEffect(cut, start + length - 1, kPatternBreak, 0);
    // Rows past the length keep their initial value, so short patterns with equal music compare
    // equal.
    ModPattern pattern{};
    for (int r = 0; r < length; ++r) {
      for (int c = 0; c < kChannels; ++c) pattern[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cut.At(c, start + r);
    }
    const auto same = std::find(song.patterns.begin(), song.patterns.end(), pattern);
    if (same != song.patterns.end()) {
      song.orders.push_back(static_cast<std::uint8_t>(same - song.patterns.begin()));
    } else {
      song.orders.push_back(static_cast<std::uint8_t>(song.patterns.size()));
      song.patterns.push_back(pattern);
    }
  }
}

}  // namespace music
