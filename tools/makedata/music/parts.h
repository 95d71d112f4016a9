// How each of the four parts is played from the lead sheet: the bell lead with its vibrato and
// glides, the pad chords as arpeggios, the bass figures and the drum grooves.
#pragma once

#include <string_view>
#include <vector>

#include "makedata/music/section.h"

namespace music {

// Bells on the lead channel. Long notes get vibrato once struck and fade at their end; rests
// fade what still rings; notes marked '~' are reached with a tone portamento.
void PlayLead(Section& section, int startRow, std::string_view melody, int rowsPerBar);

// The chords as pad arpeggios, struck again every `restrikeRows` while a chord lasts.
void PlayChords(Section& section, int startRow, std::string_view chords, int rowsPerBar,
                int restrikeRows);

enum class BassStyle {
  kPolka,    // root and fifth on every beat, short (4/4)
  kWaltz,    // root on one, fifth on three (3/4)
  kWalking,  // root, fifth, octave, fifth, held (4/4)
};
void PlayBass(Section& section, int startRow, std::string_view chords, int rowsPerBar, BassStyle style);

enum class Groove {
  kSleighPolka,  // kick and snare with sleigh bells on the off-beats
  kHatPolka,     // the same with closed hats
  kWaltz,        // kick on one, sleigh bells on two and three
  kBackbeat,     // kick, snare on two and four, hats, a ghost snare
  kSleighOnly,   // sleigh bells on the beat
};
enum class Fill {
  kNone,
  kSnareRoll,    // the last beat of the last bar rolls into the next section
  kSleighShake,  // sleigh bells shaken through the last bar
};
void PlayDrums(Section& section, int startRow, int bars, int rowsPerBar, Groove groove, Fill fill);

// Chord names the score uses, and their notes.
struct ChordShape {
  int arpeggioBase;   // pad note the arpeggio starts from
  int arpeggioParam;  // 0xy: the two intervals above it
  int root;           // bass note of the root
};
ChordShape ChordByName(std::string_view name);

}  // namespace music
