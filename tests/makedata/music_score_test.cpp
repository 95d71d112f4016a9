// The lead-sheet notation the carols are written in, and the carols themselves: every bar adds
// up, melody and chords of each tune last equally long, and every chord spells its notes.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "makedata/music/parts.h"
#include "makedata/music/score_text.h"
#include "makedata/music/tunes.h"

namespace {

using music::ParseChords;
using music::ParseMelody;
using music::PassageRows;

TEST(LeadSheetNotation, NoteTokensGiveTrackerNotesAndRows) {
  struct Case {
    const char* token;
    int note;  // 0 = C-1
    int rows;
    bool glide;
  };
  const Case cases[] = {
      {"C1s", 0, 1, false},   {"B2q", 23, 4, false},  {"F#1e", 6, 2, false}, {"Bb2h", 22, 8, false},
      {"C3h.", 24, 12, false}, {"B3w", 35, 16, false}, {"G2q.~", 19, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // Padded to a whole 16-row bar with rests.
    std::string bar = c.token;
    for (int left = 16 - c.rows; left > 0; left -= 1) bar += " rs";
    const auto notes = ParseMelody(bar + " |", 16);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].row, 0);
    EXPECT_EQ(notes[0].note, c.note);
    EXPECT_EQ(notes[0].rows, c.rows);
    EXPECT_EQ(notes[0].glide, c.glide);
  }
}

TEST(LeadSheetNotation, NotesFollowOneAnotherAndRestsTakeTime) {
  const auto notes = ParseMelody("D2q rq G2e. A2s rq |", 16);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].row, 0);
  EXPECT_EQ(notes[1].row, 8);
  EXPECT_EQ(notes[1].rows, 3);
  EXPECT_EQ(notes[2].row, 11);
  EXPECT_EQ(notes[2].rows, 1);
  EXPECT_EQ(PassageRows("D2q rq G2e. A2s rq |"), 16);
}

TEST(LeadSheetNotation, MistakesInTheScoreAreRejected) {
  const char* bad[] = {
      "B2q B2q |",         // a short bar
      "B2w B2q rh. |",     // a long bar
      "H2w |",             // no such note
      "B4w |",             // outside the three tracker octaves
      "Cb1w |",            // below C-1
      "B2x rw |",          // no such length
      "B2s. rw |",         // a row cannot be dotted
      "B2wz |",            // junk after the note
      "B2q~ rq rh |",      // a glide with nothing to glide from
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    if (std::string(text).find('~') != std::string::npos) {
      music::Section s(16, 16);
      EXPECT_THROW(music::PlayLead(s, 0, text, 16), std::invalid_argument);
    } else {
      EXPECT_THROW(ParseMelody(text, 16), std::invalid_argument);
    }
  }
  EXPECT_THROW(ParseChords("G:w C:h |", 16), std::invalid_argument);
  EXPECT_THROW(ParseChords("G w |", 16), std::invalid_argument);
}

TEST(LeadSheetNotation, ChordsTakeTheirLengths) {
  const auto chords = ParseChords("G:w | C:h D7:h |", 16);
  ASSERT_EQ(chords.size(), 3u);
  EXPECT_EQ(chords[1].name, "C");
  EXPECT_EQ(chords[2].name, "D7");
  EXPECT_EQ(chords[2].row, 24);
  EXPECT_EQ(chords[2].rows, 8);
}

TEST(Carols, MelodyAndChordsOfEachTuneLastEquallyLongInWholeBars) {
  namespace t = music::tunes;
  struct Tune {
    const char* name;
    std::string_view melody;
    std::string_view chords;
    int rowsPerBar;
  };
  const Tune tunes[] = {
      {"intro", t::kIntroMelody, t::kIntroChords, t::kFourFourBar},
      {"Jingle Bells chorus", t::kJingleChorusMelody, t::kJingleChorusChords, t::kFourFourBar},
      {"Jingle Bells verse", t::kJingleVerseMelody, t::kJingleVerseChords, t::kFourFourBar},
      {"Jingle Bells ending", t::kJingleEndingMelody, t::kJingleEndingChords, t::kFourFourBar},
      {"We Wish You a Merry Christmas", t::kMerryMelody, t::kMerryChords, t::kThreeFourBar},
      {"Deck the Halls", t::kDeckMelody, t::kDeckChords, t::kFourFourBar},
  };
  for (const Tune& tune : tunes) {
    SCOPED_TRACE(tune.name);
    EXPECT_NO_THROW(ParseMelody(tune.melody, tune.rowsPerBar));
    EXPECT_NO_THROW(ParseChords(tune.chords, tune.rowsPerBar));
    EXPECT_EQ(PassageRows(tune.melody), PassageRows(tune.chords));
    for (const auto& chord : ParseChords(tune.chords, tune.rowsPerBar)) {
      EXPECT_NO_THROW(music::ChordByName(chord.name)) << chord.name;
    }
  }
}

TEST(Carols, EveryChordShapeSoundsItsChord) {
  // Pitch classes from C = 0: what each chord is made of, and what the pad's arpeggio and the
  // bass's root actually play.
  struct Case {
    const char* name;
    int root;
    std::set<int> pitchClasses;
  };
  const Case cases[] = {
      {"G", 7, {7, 11, 2}},      {"C", 0, {0, 4, 7}},  {"D", 2, {2, 6, 9}},   {"D7", 2, {2, 6, 9, 0}},
      {"A7", 9, {9, 1, 4, 7}},   {"Am", 9, {9, 0, 4}}, {"Em", 4, {4, 7, 11}}, {"B7", 11, {11, 3, 6, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const music::ChordShape shape = music::ChordByName(c.name);
    const int played[] = {shape.arpeggioBase, shape.arpeggioBase + (shape.arpeggioParam >> 4),
                          shape.arpeggioBase + (shape.arpeggioParam & 0xF), shape.root};
    std::set<int> classes;
    for (int note : played) classes.insert(note % 12);
    for (int pc : classes) EXPECT_TRUE(c.pitchClasses.count(pc)) << "plays pitch class " << pc;
    EXPECT_EQ(shape.root % 12, c.root) << "the bass plays the root";
    EXPECT_GE(classes.size(), 3u) << "a chord, not an interval";
  }
  EXPECT_THROW(music::ChordByName("H9"), std::invalid_argument);
}

}  // namespace
