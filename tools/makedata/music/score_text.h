// A small written notation for the tunes, so the score reads like a lead sheet:
//   melody  "B2q B2q B2h | C3q. C3e ..."   note, tracker octave 1..3, length, optional '~'
//   chords  "G:w | C:h D7:h"               chord name, ':', length
// Lengths: s 1 row, e 2, q 4, h 8, w 16, a trailing '.' adds half; 'r' is a rest.
// '~' glides into the note from the one before instead of striking it. Bar lines are checked:
// a bar that does not add up is a mistake in the score and stops the build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace music {

struct NoteEvent {
  int row = 0;      // from the start of the passage
  int note = 0;     // 0..35, C-1 first
  int rows = 0;
  bool glide = false;
};

struct ChordEvent {
  int row = 0;
  std::string name;
  int rows = 0;
};

// Both throw std::invalid_argument naming the token or bar at fault.
std::vector<NoteEvent> ParseMelody(std::string_view text, int rowsPerBar);
std::vector<ChordEvent> ParseChords(std::string_view text, int rowsPerBar);

// Rows taken by a passage (melody or chords): the sum of its lengths, rests included.
int PassageRows(std::string_view text);

}  // namespace music
