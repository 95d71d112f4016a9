// DATA3 read back from its bytes the way a player reads it: the M.K. layout adds up, the order
// list and patterns agree, the song uses the effects of a real tracker tune, it plays for more
// than a minute and a half before the order list ends, and it restarts cleanly at order 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "makedata/music/compose.h"

namespace {

constexpr std::size_t kHeaderBytes = 1084;
constexpr std::size_t kPatternBytes = 64 * 4 * 4;

struct SampleRecord {
  std::string name;
  std::size_t lengthBytes;
  int finetune;
  int volume;
  std::size_t loopStartBytes;
  std::size_t loopLengthBytes;
  std::size_t dataOffset;
};

struct Cell {
  int sample;
  int period;
  int effect;
  int param;
};

// A module read back as its header describes it.
struct ModuleView {
  explicit ModuleView(const std::vector<std::uint8_t>& b) : bytes(b) {
    songLength = bytes.at(950);
    restartByte = bytes.at(951);
    orders.assign(bytes.begin() + 952, bytes.begin() + 952 + 128);
    patternCount = 1 + *std::max_element(orders.begin(), orders.begin() + songLength);
    std::size_t offset = kHeaderBytes + patternCount * kPatternBytes;
    for (int i = 0; i < 31; ++i) {
      const std::size_t at = 20 + 30 * static_cast<std::size_t>(i);
      SampleRecord s;
      s.name.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 22);
      s.name.erase(std::find(s.name.begin(), s.name.end(), '\0'), s.name.end());
      s.lengthBytes = 2u * Word(at + 22);
      s.finetune = bytes[at + 24];
      s.volume = bytes[at + 25];
      s.loopStartBytes = 2u * Word(at + 26);
      s.loopLengthBytes = 2u * Word(at + 28);
      s.dataOffset = offset;
      offset += s.lengthBytes;
      samples.push_back(s);
    }
    endOfSamples = offset;
  }

  std::size_t Word(std::size_t at) const { return static_cast<std::size_t>(bytes[at] << 8 | bytes[at + 1]); }

  Cell At(int pattern, int row, int channel) const {
    const std::size_t at = kHeaderBytes + static_cast<std::size_t>(pattern) * kPatternBytes +
                           static_cast<std::size_t>(row * 16 + channel * 4);
    return {(bytes[at] & 0xF0) | (bytes[at + 2] >> 4), (bytes[at] & 0x0F) << 8 | bytes[at + 1],
            bytes[at + 2] & 0x0F, bytes[at + 3]};
  }

  const std::vector<std::uint8_t>& bytes;
  int songLength = 0;
  int restartByte = 0;
  std::vector<std::uint8_t> orders;
  int patternCount = 0;
  std::vector<SampleRecord> samples;
  std::size_t endOfSamples = 0;
};

const std::vector<std::uint8_t>& Data3() {
  static const std::vector<std::uint8_t> module = ComposeChristmasModule();
  return module;
}

// One row as the song plays it: which order, pattern and row, and the time it starts.
struct PlayedRow {
  int order;
  int pattern;
  int row;
  double startSeconds;
};

struct Playthrough {
  std::vector<PlayedRow> rows;
  double seconds = 0;
  std::string fault;  // empty when the song plays to the end of its order list
};

// Walks the order list as a player does on its first pass: speed and tempo from Fxx (a tick
// lasts 2.5 / tempo seconds), Dxx to the next order at row x*10+y, Bxx to an order. The song
// must reach the end of the list; a jump backwards or F00 would end or loop it early.
Playthrough PlayOnce(const ModuleView& m) {
  Playthrough p;
  int speed = 6;
  int tempo = 125;
  int order = 0;
  int row = 0;
  while (order < m.songLength) {
    const int pattern = m.orders[static_cast<std::size_t>(order)];
    int nextOrder = order + 1;
    int nextRow = -1;
    for (int c = 0; c < 4; ++c) {
      const Cell cell = m.At(pattern, row, c);
      if (cell.effect == 0xF) {
        if (cell.param == 0) p.fault = "F00 stops the song";
        if (cell.param < 0x20) speed = cell.param; else tempo = cell.param;
      } else if (cell.effect == 0xD) {
        nextRow = (cell.param >> 4) * 10 + (cell.param & 0x0F);
        if (nextRow > 63) p.fault = "pattern break to a row past 63";
      } else if (cell.effect == 0xB) {
        if (cell.param <= order) p.fault = "position jump backwards";
        nextOrder = cell.param;
        nextRow = 0;
      }
    }
    if (!p.fault.empty()) return p;
    p.rows.push_back({order, pattern, row, p.seconds});
    p.seconds += speed * 2.5 / tempo;
    if (nextRow >= 0) {
      order = nextOrder;
      row = nextRow;
    } else if (++row == 64) {
      ++order;
      row = 0;
    }
  }
  return p;
}

TEST(Data3Module, HeaderIsAFourChannelMkModuleWithItsOrderList) {
  const ModuleView m(Data3());
  ASSERT_GE(Data3().size(), kHeaderBytes);
  EXPECT_EQ(std::string(Data3().begin() + 1080, Data3().begin() + 1084), "M.K.");
  EXPECT_NE(Data3()[0], 0) << "the song has a title";
  EXPECT_GE(m.songLength, 1);
  EXPECT_LE(m.songLength, 128);
  EXPECT_EQ(m.restartByte, 127);
  for (int i = m.songLength; i < 128; ++i) EXPECT_EQ(m.orders[static_cast<std::size_t>(i)], 0) << "unused order " << i;
}

TEST(Data3Module, SizeIsHeaderPatternsAndSamplesAndUnder300KB) {
  const ModuleView m(Data3());
  EXPECT_EQ(m.endOfSamples, Data3().size());
  EXPECT_LT(Data3().size(), 300u * 1024u);
}

TEST(Data3Module, OrderListAndStoredPatternsAgree) {
  const ModuleView m(Data3());
  // Every order names a stored pattern, by construction of the count; and no stored pattern is
  // dead weight that the order list never plays.
  std::set<int> played(m.orders.begin(), m.orders.begin() + m.songLength);
  for (int p = 0; p < m.patternCount; ++p) EXPECT_TRUE(played.count(p)) << "pattern " << p << " is never played";
  EXPECT_GE(m.patternCount, 8) << "a song, not a loop of a few patterns";
}

TEST(Data3Module, SampleRecordsDescribeTheirData) {
  const ModuleView m(Data3());
  int instruments = 0;
  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    const SampleRecord& s = m.samples[i];
    SCOPED_TRACE("sample " + std::to_string(i + 1) + " '" + s.name + "'");
    EXPECT_LE(s.volume, 64);
    EXPECT_LE(s.finetune, 15);
    EXPECT_GE(s.loopLengthBytes, 2u) << "no loop is written as one word";
    if (s.lengthBytes == 0) continue;
    ++instruments;
    EXPECT_FALSE(s.name.empty());
    if (s.loopLengthBytes > 2) {
      EXPECT_LE(s.loopStartBytes + s.loopLengthBytes, s.lengthBytes);
    } else {
      // A one-shot sample repeats its first word after its end: it has to be silence.
      EXPECT_EQ(s.loopStartBytes, 0u);
      EXPECT_EQ(Data3()[s.dataOffset], 0);
      EXPECT_EQ(Data3()[s.dataOffset + 1], 0);
    }
  }
  EXPECT_EQ(instruments, 7) << "bells, pad, bass, kick, snare, hi-hat and sleigh bells";
}

TEST(Data3Module, EveryNoteIsAProTrackerPeriodOnASampleThatExists) {
  const std::set<int> periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  const ModuleView m(Data3());
  int notes = 0;
  for (int p = 0; p < m.patternCount; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 4; ++c) {
        const Cell cell = m.At(p, r, c);
        if (cell.period != 0) {
          ++notes;
          EXPECT_TRUE(periods.count(cell.period)) << "pattern " << p << " row " << r << " period " << cell.period;
        }
        if (cell.sample != 0) {
          ASSERT_LE(cell.sample, 31);
          EXPECT_GT(m.samples[static_cast<std::size_t>(cell.sample - 1)].lengthBytes, 0u)
              << "pattern " << p << " row " << r << " plays empty sample " << cell.sample;
        }
      }
    }
  }
  EXPECT_GT(notes, 1000);
}

TEST(Data3Module, UsesTheEffectsOfARealTrackerTune) {
  const ModuleView m(Data3());
  const Playthrough song = PlayOnce(m);
  ASSERT_EQ(song.fault, "");
  // Counted over the rows as they play, so a pattern cut short by a break counts only its
  // played rows.
  std::set<std::string> seen;
  for (const PlayedRow& row : song.rows) {
    for (int c = 0; c < 4; ++c) {
      const Cell cell = m.At(row.pattern, row.row, c);
      if (cell.effect == 0 && cell.param != 0) seen.insert("0xy arpeggio");
      if (cell.effect == 0x1) seen.insert("1xx portamento up");
      if (cell.effect == 0x2) seen.insert("2xx portamento down");
      if (cell.effect == 0x3) seen.insert("3xx tone portamento");
      if (cell.effect == 0x4) seen.insert("4xy vibrato");
      if (cell.effect == 0x9) seen.insert("9xx sample offset");
      if (cell.effect == 0xA) seen.insert("Axy volume slide");
      if (cell.effect == 0xD) seen.insert("Dxx pattern break");
      if (cell.effect == 0xF && cell.param > 0 && cell.param < 0x20) seen.insert("Fxx speed");
      if (cell.effect == 0xF && cell.param >= 0x20) seen.insert("Fxx tempo");
      if (cell.effect == 0xE && cell.param >> 4 == 0x9 && (cell.param & 0xF) != 0) seen.insert("E9x retrigger");
      if (cell.effect == 0xE && cell.param >> 4 == 0xC) seen.insert("ECx note cut");
    }
  }
  for (const char* effect : {"0xy arpeggio", "1xx portamento up", "2xx portamento down", "3xx tone portamento",
                             "4xy vibrato", "9xx sample offset", "Axy volume slide", "Dxx pattern break",
                             "Fxx speed", "Fxx tempo", "E9x retrigger", "ECx note cut"}) {
    EXPECT_TRUE(seen.count(effect)) << effect << " never plays";
  }
}

TEST(Data3Module, PlaysAtLeastNinetySecondsBeforeTheOrderListEnds) {
  const Playthrough song = PlayOnce(ModuleView(Data3()));
  ASSERT_EQ(song.fault, "");
  EXPECT_GE(song.seconds, 90.0);
}

TEST(Data3Module, RestartAtOrderZeroFindsSpeedTempoAndSilence) {
  const ModuleView m(Data3());
  const Playthrough song = PlayOnce(m);
  ASSERT_EQ(song.fault, "");
  // Row 0 of order 0 sets both speed and tempo, so the second pass runs at the first's pace
  // whatever the end of the song changed.
  bool speed = false;
  bool tempo = false;
  for (int c = 0; c < 4; ++c) {
    const Cell cell = m.At(m.orders[0], 0, c);
    if (cell.effect == 0xF && cell.param < 0x20) speed = true;
    if (cell.effect == 0xF && cell.param >= 0x20) tempo = true;
  }
  EXPECT_TRUE(speed);
  EXPECT_TRUE(tempo);
  // Nothing rings over into the restart: after its last note, every channel is cut or set to
  // volume 0 before the order list ends.
  for (int c = 0; c < 4; ++c) {
    bool silent = true;
    for (const PlayedRow& row : song.rows) {
      const Cell cell = m.At(row.pattern, row.row, c);
      if (cell.sample != 0 || cell.period != 0) silent = false;
      if ((cell.effect == 0xE && cell.param >> 4 == 0xC) || (cell.effect == 0xC && cell.param == 0)) silent = true;
    }
    EXPECT_TRUE(silent) << "channel " << c + 1 << " still sounds when the song restarts";
  }
}

TEST(Data3Module, TwoCompositionsGiveTheSameBytes) {
  EXPECT_EQ(ComposeChristmasModule(), ComposeChristmasModule());
}

}  // namespace
