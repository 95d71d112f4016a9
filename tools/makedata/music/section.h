// A stretch of the song written as four continuous tracks, later cut into patterns. Writing a
// tune as one long passage keeps bar lines and pattern lines independent: a 3/4 tune lives in
// 48-row patterns that end with a pattern break.
#pragma once

#include <array>
#include <vector>

#include "makedata/music/mod_writer.h"

namespace music {

// Channels 1 and 4 sound left, 2 and 3 right: each side gets one low and one high part.
enum Channel : int {
  kLeadChannel = 0,
  kChordChannel = 1,
  kDrumChannel = 2,
  kBassChannel = 3,
};

// Effect numbers as a tracker shows them.
enum Effect : int {
  kArpeggio = 0x0,
  kPortaUp = 0x1,
  kPortaDown = 0x2,
  kTonePorta = 0x3,
  kVibrato = 0x4,
  kSampleOffset = 0x9,
  kVolumeSlide = 0xA,
  kSetVolume = 0xC,
  kPatternBreak = 0xD,
  kExtended = 0xE,
  kSetSpeed = 0xF,
};
inline constexpr int kRetrigger = 0x90;  // E9x
inline constexpr int kNoteCut = 0xC0;    // ECx

struct Section {
  Section(int rows, int rowsPerPattern);

  ModCell& At(int channel, int row);
  // A song-wide effect (speed, tempo, break) for `row`. It goes into whichever channel's effect
  // slot is still free once every part is written (the drum channel last), so the parts can be
  // written in any order; AppendSection throws std::logic_error when all four are taken.
  void PutGlobalEffect(int row, int effect, int param);
  // Speed in ticks per row and tempo in beats per minute, both from `row` on.
  void SetSpeedAndTempo(int row, int speed, int tempo);
  void SetTempo(int row, int tempo);

  int rows;
  int rowsPerPattern;
  std::array<std::vector<ModCell>, kChannels> tracks;

  struct GlobalEffect {
    int row, effect, param;
  };
  std::vector<GlobalEffect> globals;
};

// Cuts the section into patterns (the last may be short; every pattern shorter than 64 rows
// ends with a pattern break) and appends them to the song, reusing any identical pattern.
void AppendSection(ModSong& song, const Section& section);

}  // namespace music
