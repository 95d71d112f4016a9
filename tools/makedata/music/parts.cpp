/*
 * Writes the four parts into a Section, each Play function filling one channel from startRow on.
 * Lead, chords and bass get their events from the score parsers, which throw if the bars do not
 * add up; pad and bass then turn chord names into notes through ChordByName. Drums need no score
 * text and repeat a one-bar table of hits. Notes and effects are set separately, so an effect can
 * be laid on a row where nothing is struck.
 */
#include "makedata/music/parts.h"

#include <stdexcept>
#include <string>

#include "makedata/music/instruments.h"
#include "makedata/music/score_text.h"

namespace music {

namespace {

constexpr int kDrumNote = 24;          // C-3: the pitch the drums were made for
constexpr int kLeadVibrato = 0x62;     // about 5 Hz, a third of a semitone
constexpr int kGlideSpeed = 0x0C;
constexpr int kLeadFade = 0x01;        // Axy: down one step a tick
constexpr int kRestFade = 0x03;
constexpr int kGhostSnareOffset = 0x08;  // 9xx: from 2,048 bytes in, past the snare's crack

// Leaves the effect alone, just as SetEffect leaves the note alone, so the two can be applied to
// one cell in either order.
void Strike(ModCell& cell, int sample, int note) {
  cell.sample = sample;
  cell.note = note;
}

void SetEffect(ModCell& cell, int effect, int param) {
  cell.effect = effect;
  cell.param = param;
}

// The end of the range is exclusive, so a row on a boundary belongs to the chord that starts
// there. The returned reference points into the caller's vector and lasts no longer than it does.
const ChordEvent& ChordAt(const std::vector<ChordEvent>& chords, int row) {
  for (const ChordEvent& c : chords) {
    if (row >= c.row && row < c.row + c.rows) return c;
  }
  throw std::logic_error("no chord at row " + std::to_string(row));
}

// Goes up a fifth while that stays at 14 or below, otherwise down a fourth to the same note an
// octave lower: G at 7 gives 14, but A at 9 gives 4. A root of 7 or less always goes up, so the
// result cannot turn negative.
int FifthOf(int root) { return root + 7 <= 14 ? root + 7 : root - 5; }

}  // namespace

ChordShape ChordByName(std::string_view name) {
  // Voiced close together around G3 so the arpeggios move little from chord to chord; the
  // bass supplies the roots the pad leaves out.
  struct Named {
    std::string_view name;
    ChordShape shape;
  };
  // The two hex digits are semitones above the base. G is 7 with 0x47, which gives 7, 11 and 14:
  // G, B and D. D7 is 6 with 0x36, which gives 6, 9 and 12: F#, A and C, its D left to the bass.
  static constexpr Named kChords[] = {
      {"G", {7, 0x47, 7}},   {"C", {7, 0x59, 12}},  {"D", {6, 0x38, 14}},  {"D7", {6, 0x36, 14}},
      {"A7", {7, 0x26, 9}},  {"Am", {9, 0x37, 9}},  {"Em", {7, 0x49, 4}},  {"B7", {6, 0x39, 11}},
  };
  for (const Named& c : kChords) {
    if (c.name == name) return c.shape;
  }
  throw std::invalid_argument("unknown chord: " + std::string(name));
}

void PlayLead(Section& section, int startRow, std::string_view melody, int rowsPerBar) {
  const std::vector<NoteEvent> notes = ParseMelody(melody, rowsPerBar);
  const int length = PassageRows(melody);
  // Marks the passage rows covered by a note. Whatever stays false is a rest, since the parser
  // returns no event for one, and gets the faster fade in the last loop.
  std::vector<bool> sounding(static_cast<std::size_t>(length), false);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const NoteEvent& n = notes[i];
    const int row = startRow + n.row;
    for (int r = 0; r < n.rows; ++r) sounding[static_cast<std::size_t>(n.row + r)] = true;
    ModCell& first = section.At(kLeadChannel, row);
    Strike(first, kBells, n.note);
    if (n.glide) {
      if (i == 0) throw std::invalid_argument("a glide needs a note before it");
      // The bell keeps ringing and slides to the new pitch: struck with 3xx it is not restarted.
      for (int r = 0; r < n.rows && r < 3; ++r) SetEffect(section.At(kLeadChannel, row + r), kTonePorta, kGlideSpeed);
      // A glided note skips the vibrato and the end fade, however long it is.
      continue;
    }
    // A half note (8 rows) has vibrato on rows 3 to 7 and no fade. A whole note (16 rows) has
    // vibrato on rows 3 to 11 and fades on 12 to 15. The two ranges never overlap, because a cell
    // holds a single effect.
    if (n.rows >= 8) {
      const int fadeRows = n.rows >= 16 ? 4 : 0;
      for (int r = 3; r < n.rows - fadeRows; ++r) SetEffect(section.At(kLeadChannel, row + r), kVibrato, kLeadVibrato);
      for (int r = n.rows - fadeRows; r < n.rows; ++r) SetEffect(section.At(kLeadChannel, row + r), kVolumeSlide, kLeadFade);
    }
  }
  for (int r = 0; r < length; ++r) {
    if (!sounding[static_cast<std::size_t>(r)]) SetEffect(section.At(kLeadChannel, startRow + r), kVolumeSlide, kRestFade);
  }
}

void PlayChords(Section& section, int startRow, std::string_view chords, int rowsPerBar, int restrikeRows) {
  for (const ChordEvent& c : ParseChords(chords, rowsPerBar)) {
    const ChordShape shape = ChordByName(c.name);
    for (int r = 0; r < c.rows; ++r) {
      ModCell& cell = section.At(kChordChannel, startRow + c.row + r);
      // Rows count from the start of the chord, so every chord begins with a strike: 16 rows with
      // restrikeRows at 8 are struck on 0 and 8. restrikeRows must not be zero.
      if (r % restrikeRows == 0) Strike(cell, kPad, shape.arpeggioBase);
      // Written on every row, struck or not, because an arpeggio lasts only for the row that
      // carries it.
      SetEffect(cell, kArpeggio, shape.arpeggioParam);
    }
  }
}

void PlayBass(Section& section, int startRow, std::string_view chordText, int rowsPerBar, BassStyle style) {
  enum Degree { kRoot, kFifth, kOctave };
  struct Step {
    int row;
    Degree degree;
    int cutAfterRows;  // 0 = held until the next note
  };
  // Rows ascend within the bar, and each cut falls on a row with no step of its own: here on 2, 6,
  // 10 and 14, in the waltz on 11, the last row of a 12-row bar.
  static const std::vector<Step> kPolka = {{0, kRoot, 2}, {4, kFifth, 2}, {8, kRoot, 2}, {12, kFifth, 2}};
  static const std::vector<Step> kWaltz = {{0, kRoot, 0}, {8, kFifth, 3}};
  static const std::vector<Step> kWalking = {{0, kRoot, 0}, {4, kFifth, 0}, {8, kOctave, 0}, {12, kFifth, 0}};
  const std::vector<Step>& steps = style == BassStyle::kPolka ? kPolka : style == BassStyle::kWaltz ? kWaltz : kWalking;

  const std::vector<ChordEvent> chords = ParseChords(chordText, rowsPerBar);
  const int length = PassageRows(chordText);
  for (int bar = 0; bar < length; bar += rowsPerBar) {
    for (const Step& s : steps) {
      if (s.row >= rowsPerBar) continue;
      // The chord is looked up for each step, not once a bar, so a change in mid-bar is followed.
      // With "G:h D:h" the polka plays 7, 14, then 14, 9.
      const int root = ChordByName(ChordAt(chords, bar + s.row).name).root;
      const int note = s.degree == kRoot ? root : s.degree == kFifth ? FifthOf(root) : root + 12;
      const int row = startRow + bar + s.row;
      Strike(section.At(kBassChannel, row), kBass, note);
      if (s.cutAfterRows > 0) SetEffect(section.At(kBassChannel, row + s.cutAfterRows), kExtended, kNoteCut | 1);
    }
  }
}

void PlayDrums(Section& section, int startRow, int bars, int rowsPerBar, Groove groove, Fill fill) {
  struct Hit {
    int row;
    int sample;
    int effect;
    int param;
  };
  constexpr int kClosed = kNoteCut | 2;  // ECx closes the open hat after two ticks
  static const std::vector<Hit> kSleighPolka = {
      {0, kKick, 0, 0}, {2, kSleighBells, 0, 0}, {4, kSnare, 0, 0}, {6, kSleighBells, 0, 0},
      {8, kKick, 0, 0}, {10, kSleighBells, 0, 0}, {12, kSnare, 0, 0}, {14, kSleighBells, 0, 0}};
  // The hat on row 14 carries no cut, so it rings open until the channel's next hit.
  static const std::vector<Hit> kHatPolka = {
      {0, kKick, 0, 0}, {2, kHiHat, kExtended, kClosed}, {4, kSnare, 0, 0}, {6, kHiHat, kExtended, kClosed},
      {8, kKick, 0, 0}, {10, kHiHat, kExtended, kClosed}, {12, kSnare, 0, 0}, {14, kHiHat, 0, 0}};
  static const std::vector<Hit> kWaltzHits = {
      {0, kKick, 0, 0}, {4, kSleighBells, 0, 0}, {8, kSleighBells, 0, 0}, {10, kHiHat, kExtended, kClosed}};
  static const std::vector<Hit> kBackbeat = {
      {0, kKick, 0, 0},  {2, kHiHat, kExtended, kClosed},  {4, kSnare, 0, 0},
      {6, kHiHat, kExtended, kClosed}, {7, kKick, 0, 0}, {8, kKick, 0, 0},
      {10, kHiHat, kExtended, kClosed}, {12, kSnare, 0, 0}, {14, kHiHat, kExtended, kClosed},
      {15, kSnare, kSampleOffset, kGhostSnareOffset}};
  static const std::vector<Hit> kSleighOnly = {
      {0, kSleighBells, 0, 0}, {2, kHiHat, kExtended, kClosed}, {4, kSleighBells, 0, 0},
      {6, kHiHat, kExtended, kClosed}, {8, kSleighBells, 0, 0}, {10, kHiHat, kExtended, kClosed},
      {12, kSleighBells, 0, 0}, {14, kHiHat, kExtended, kClosed}};
  const std::vector<Hit>& hits = groove == Groove::kSleighPolka ? kSleighPolka
                                 : groove == Groove::kHatPolka  ? kHatPolka
                                 : groove == Groove::kWaltz     ? kWaltzHits
                                 : groove == Groove::kBackbeat  ? kBackbeat
                                                                : kSleighOnly;
  // Replaces the whole cell, so a fill written after the groove wins wherever both have a hit.
  auto put = [&](int row, int sample, int effect, int param) {
    ModCell& cell = section.At(kDrumChannel, row);
    cell = ModCell{};
    Strike(cell, sample, kDrumNote);
    SetEffect(cell, effect, param);
  };
  for (int bar = 0; bar < bars; ++bar) {
    const int barRow = startRow + bar * rowsPerBar;
    for (const Hit& h : hits) {
      // Hits beyond a shorter bar are dropped, which keeps them from spilling into the next one.
      if (h.row < rowsPerBar) put(barRow + h.row, h.sample, h.effect, h.param);
    }
  }
  const int end = startRow + bars * rowsPerBar;
  if (fill == Fill::kSnareRoll) {
    // Two strokes a row, then three: the roll tightens into the next downbeat.
    for (int r = end - 4; r < end; ++r) {
      put(r, kSnare, kExtended, kRetrigger | (r < end - 2 ? 3 : 2));
    }
  } else if (fill == Fill::kSleighShake) {
    // Takes every second row of the last bar. Groove hits on odd rows survive between the shakes,
    // such as the backbeat's kick on 7 and ghost snare on 15.
    for (int r = end - rowsPerBar; r < end; r += 2) put(r, kSleighBells, kExtended, kRetrigger | 3);
  }
}

}  // namespace music
