#include "makedata/music/arrangement.h"

#include "makedata/music/instruments.h"
#include "makedata/music/parts.h"
#include "makedata/music/score_text.h"
#include "makedata/music/section.h"
#include "makedata/music/tunes.h"

namespace music {

namespace {

using tunes::kFourFourBar;
using tunes::kThreeFourBar;

constexpr int kSpeed = 6;
constexpr int kBaseTempo = 125;
constexpr int kMerryTempo = 140;
constexpr int kDeckTempo = 118;

constexpr int kBassD1 = 2;
constexpr int kBassD2 = 14;
constexpr int kBassG1 = 7;

Section Intro() {
  const int bars = 4;
  Section s(bars * kFourFourBar, kRowsPerPattern);
  // The restart lands here, so this row sets everything a tune before it may have changed.
  s.SetSpeedAndTempo(0, kSpeed, kBaseTempo);
  PlayLead(s, 0, tunes::kIntroMelody, kFourFourBar);
  PlayChords(s, 0, tunes::kIntroChords, kFourFourBar, 8);
  PlayBass(s, 2 * kFourFourBar, "G:w | D7:w |", kFourFourBar, BassStyle::kPolka);
  // The last beat: the bass swoops from D up to the chorus's G.
  const int swoop = bars * kFourFourBar - 4;
  for (int r = swoop; r < swoop + 4; ++r) s.At(kBassChannel, r) = ModCell{};
  s.At(kBassChannel, swoop) = ModCell{kBass, kBassD1, kPortaUp, 0x0A};
  for (int r = swoop + 1; r < swoop + 4; ++r) s.At(kBassChannel, r) = ModCell{0, -1, kPortaUp, 0x0A};
  PlayDrums(s, 0, 2, kFourFourBar, Groove::kSleighOnly, Fill::kNone);
  PlayDrums(s, 2 * kFourFourBar, 2, kFourFourBar, Groove::kSleighPolka, Fill::kSnareRoll);
  return s;
}

Section JingleChorus(Fill fill) {
  Section s(PassageRows(tunes::kJingleChorusMelody), kRowsPerPattern);
  PlayLead(s, 0, tunes::kJingleChorusMelody, kFourFourBar);
  PlayChords(s, 0, tunes::kJingleChorusChords, kFourFourBar, 8);
  PlayBass(s, 0, tunes::kJingleChorusChords, kFourFourBar, BassStyle::kPolka);
  PlayDrums(s, 0, s.rows / kFourFourBar, kFourFourBar, Groove::kSleighPolka, fill);
  return s;
}

Section JingleVerse() {
  Section s(PassageRows(tunes::kJingleVerseMelody), kRowsPerPattern);
  PlayLead(s, 0, tunes::kJingleVerseMelody, kFourFourBar);
  PlayChords(s, 0, tunes::kJingleVerseChords, kFourFourBar, 8);
  PlayBass(s, 0, tunes::kJingleVerseChords, kFourFourBar, BassStyle::kPolka);
  PlayDrums(s, 0, s.rows / kFourFourBar, kFourFourBar, Groove::kHatPolka, Fill::kSnareRoll);
  return s;
}

Section MerryChristmas() {
  // Four 3/4 bars make a 48-row pattern; the pattern break ends each one.
  Section s(PassageRows(tunes::kMerryMelody), 4 * kThreeFourBar);
  s.SetSpeedAndTempo(0, kSpeed, kMerryTempo);
  PlayLead(s, 0, tunes::kMerryMelody, kThreeFourBar);
  PlayChords(s, 0, tunes::kMerryChords, kThreeFourBar, kThreeFourBar);
  PlayBass(s, 0, tunes::kMerryChords, kThreeFourBar, BassStyle::kWaltz);
  PlayDrums(s, 0, s.rows / kThreeFourBar, kThreeFourBar, Groove::kWaltz, Fill::kSnareRoll);
  // The last bar's bass sinks away under the roll.
  const int lastBar = s.rows - kThreeFourBar;
  for (int r = lastBar; r < s.rows; ++r) s.At(kBassChannel, r) = ModCell{};
  s.At(kBassChannel, lastBar) = ModCell{kBass, kBassD2, 0, 0};
  // (its last row stays free for the pattern break)
  for (int r = lastBar + 6; r < s.rows - 1; ++r) s.At(kBassChannel, r) = ModCell{0, -1, kPortaDown, 0x03};
  return s;
}

Section DeckTheHalls() {
  Section s(PassageRows(tunes::kDeckMelody), kRowsPerPattern);
  s.SetSpeedAndTempo(0, kSpeed, kDeckTempo);
  PlayLead(s, 0, tunes::kDeckMelody, kFourFourBar);
  PlayChords(s, 0, tunes::kDeckChords, kFourFourBar, 8);
  PlayBass(s, 0, tunes::kDeckChords, kFourFourBar, BassStyle::kWalking);
  PlayDrums(s, 0, s.rows / kFourFourBar, kFourFourBar, Groove::kBackbeat, Fill::kSnareRoll);
  return s;
}

Section Ending() {
  Section s(PassageRows(tunes::kJingleEndingMelody), kRowsPerPattern);
  s.SetSpeedAndTempo(0, kSpeed, kBaseTempo);
  PlayLead(s, 0, tunes::kJingleEndingMelody, kFourFourBar);
  PlayChords(s, 0, tunes::kJingleEndingChords, kFourFourBar, 8);
  PlayBass(s, 0, "C:w | G:w | D7:w | G:w |", kFourFourBar, BassStyle::kPolka);
  PlayDrums(s, 0, 5, kFourFourBar, Groove::kSleighPolka, Fill::kSleighShake);

  const int lastBar = 5 * kFourFourBar;
  // The final chord rings as a held G while pad and bass die away, then every channel is cut
  // so nothing hangs over into the restart.
  s.At(kBassChannel, 4 * kFourFourBar) = ModCell{kBass, kBassG1, 0, 0};
  s.At(kDrumChannel, lastBar) = ModCell{kKick, 24, 0, 0};
  for (int r = lastBar + 8; r < s.rows; ++r) {
    s.At(kChordChannel, r) = ModCell{0, -1, kVolumeSlide, 0x02};
    s.At(kBassChannel, r) = ModCell{0, -1, kVolumeSlide, 0x01};
  }
  for (int c = 0; c < kChannels; ++c) s.At(c, s.rows - 2) = ModCell{0, -1, kExtended, kNoteCut | 1};
  // Slowing down over the last three bars.
  const int ritardando[][2] = {{48, 115}, {56, 105}, {64, 96}, {72, 88}, {80, 80}};
  for (const auto& step : ritardando) s.SetTempo(step[0], step[1]);
  return s;
}

}  // namespace

ModSong ArrangeSong() {
  ModSong song;
  song.title = "olvi xmas 93";
  AppendSection(song, Intro());
  AppendSection(song, JingleChorus(Fill::kSleighShake));
  AppendSection(song, JingleVerse());
  AppendSection(song, JingleChorus(Fill::kSnareRoll));
  AppendSection(song, MerryChristmas());
  AppendSection(song, DeckTheHalls());
  AppendSection(song, Ending());
  return song;
}

}  // namespace music
