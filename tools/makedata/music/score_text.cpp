/*
 * Reads the score's text notation into timed events. Text is split at spaces and newlines, and a
 * bar walker hands each token to a parser with its starting row; the parser returns the token's
 * length in rows, which moves the walker on. Bar lines take no time and serve as checks, so a
 * miscounted bar throws instead of shifting the music after it. Rows in the events count from the
 * start of the passage.
 */
#include "makedata/music/score_text.h"

#include <stdexcept>

namespace music {

namespace {

// The tokens are views into `text`, which must outlive them. None is ever empty, so the parsers
// may read the first character unchecked.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

[[noreturn]] void Fail(std::string_view what, std::string_view token) {
  throw std::invalid_argument(std::string(what) + ": '" + std::string(token) + "'");
}

// Parses the length at the start of `rest`; leaves `rest` after it.
int TakeLength(std::string_view& rest, std::string_view token) {
  if (rest.empty()) Fail("missing length", token);
  int rows = 0;
  switch (rest[0]) {
    case 's': rows = 1; break;
    case 'e': rows = 2; break;
    case 'q': rows = 4; break;
    case 'h': rows = 8; break;
    case 'w': rows = 16; break;
    default: Fail("unknown length", token);
  }
  rest.remove_prefix(1);
  if (!rest.empty() && rest[0] == '.') {
    // A dot adds half the length again: "q." is 4 + 2 = 6 rows and "e." is 3, but "s." would need
    // half a row.
    if (rows % 2 != 0) Fail("a dotted row cannot be split", token);
    rows += rows / 2;
    rest.remove_prefix(1);
  }
  return rows;
}

// Calls `each(token)` for every token that is not a bar line and checks every bar's length.
template <typename Each>
void WalkBars(std::string_view text, int rowsPerBar, Each each) {
  int row = 0;
  int bar = 1;
  for (std::string_view token : Tokens(text)) {
    if (token == "|") {
      // The total must equal the bars counted so far. With 16 rows a bar, the first bar line must
      // come at row 16: at 32 the remainder is zero but 32 / 16 is not 1. An empty bar or a
      // leading bar line fails the same way.
      if (row % rowsPerBar != 0 || row / rowsPerBar != bar) {
        throw std::invalid_argument("bar " + std::to_string(bar) + " does not add up");
      }
      ++bar;
      continue;
    }
    row += each(token, row);
  }
  if (row % rowsPerBar != 0) throw std::invalid_argument("last bar does not add up");
}

}  // namespace

std::vector<NoteEvent> ParseMelody(std::string_view text, int rowsPerBar) {
  std::vector<NoteEvent> out;
  WalkBars(text, rowsPerBar, [&](std::string_view token, int row) {
    std::string_view rest = token;
    if (rest[0] == 'r') {
      rest.remove_prefix(1);
      const int rows = TakeLength(rest, token);
      if (!rest.empty()) Fail("junk after rest", token);
      return rows;
    }
    static constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (rest[0] < 'A' || rest[0] > 'G') Fail("unknown note", token);
    int semitone = kSemitoneOfLetter[rest[0] - 'A'];
    rest.remove_prefix(1);
    if (!rest.empty() && (rest[0] == '#' || rest[0] == 'b')) {
      semitone += rest[0] == '#' ? 1 : -1;
      rest.remove_prefix(1);
    }
    if (rest.empty() || rest[0] < '1' || rest[0] > '3') Fail("octave must be 1..3", token);
    const int note = (rest[0] - '1') * 12 + semitone;
    rest.remove_prefix(1);
    // Accidentals can cross an octave, so "Cb2" is 11, the same as "B1", while "Cb1" gives -1 and
    // "B#3" gives 36, and both are refused.
    if (note < 0 || note > 35) Fail("note outside C-1..B-3", token);
    // TakeLength moves `rest` past the length, so the glide mark is looked for after it: "G2q.~"
    // is note 19 for 6 rows, glided.
    NoteEvent e{row, note, TakeLength(rest, token), false};
    if (!rest.empty() && rest[0] == '~') {
      e.glide = true;
      rest.remove_prefix(1);
    }
    if (!rest.empty()) Fail("junk after note", token);
    out.push_back(e);
    return e.rows;
  });
  return out;
}

std::vector<ChordEvent> ParseChords(std::string_view text, int rowsPerBar) {
  std::vector<ChordEvent> out;
  WalkBars(text, rowsPerBar, [&](std::string_view token, int row) {
    const std::size_t colon = token.find(':');
    // Only the form is checked here; an unknown chord name passes and throws later, in
    // ChordByName.
    if (colon == std::string_view::npos || colon == 0) Fail("chord needs name:length", token);
    std::string_view rest = token.substr(colon + 1);
    ChordEvent e{row, std::string(token.substr(0, colon)), TakeLength(rest, token)};
    if (!rest.empty()) Fail("junk after chord", token);
    out.push_back(e);
    return e.rows;
  });
  return out;
}

// Adds up lengths without checking bars, note names or trailing characters, so it suits text that
// a parser above has already accepted.
int PassageRows(std::string_view text) {
  int rows = 0;
  for (std::string_view token : Tokens(text)) {
    if (token == "|") continue;
    std::string_view rest = token;
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      rest.remove_prefix(colon + 1);
    } else {
      // Finds the length as the first of its five letters, which works because none of them occurs
      // in a note's name, accidental or octave, nor in the "r" of a rest.
      while (!rest.empty() && rest[0] != 's' && rest[0] != 'e' && rest[0] != 'q' && rest[0] != 'h' &&
             rest[0] != 'w') {
        rest.remove_prefix(1);
      }
    }
    rows += TakeLength(rest, token);
  }
  return rows;
}

}  // namespace music
