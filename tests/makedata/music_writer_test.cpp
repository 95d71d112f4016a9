// The M.K. writer and the cutting of long passages into patterns, on small songs made here.
#include <gtest/gtest.h>

#include <stdexcept>

#include "makedata/music/mod_writer.h"
#include "makedata/music/section.h"

namespace {

using music::ModCell;
using music::ModSample;
using music::ModSong;

// Smallest song the writer takes: one pattern, one order that names it, and a 64-byte sample at
// volume 40 and finetune 3. The loop is given in bytes, 16 + 32 = 48, so it fits inside the 64.
ModSong OneNoteSong() {
  ModSong song;
  song.title = "test";
  song.samples.push_back(ModSample{"tone", std::vector<std::int8_t>(64, 10), 40, 3, 16, 32});
  song.patterns.resize(1);
  song.orders = {0};
  return song;
}

TEST(ModWriter, CellPacksSampleAcrossBothNibblesAndThePeriodIn12Bits) {
  ModSong song = OneNoteSong();
  song.samples.resize(19, song.samples[0]);
  song.patterns[0][5][2] = ModCell{19, 0, 0xE, 0xC1};   // sample 13h, C-1 = 856 = 358h
  song.patterns[0][6][3] = ModCell{0, 35, 0x3, 0x0C};   // B-3 = 113 = 071h
  const auto bytes = music::WriteModule(song);
  // A row is 16 bytes and a channel 4, so row 5, channel 2 lies 88 bytes into the first pattern.
  const std::size_t cell = 1084 + 5 * 16 + 2 * 4;
  // Two different 3s meet in this cell: here it is the top digit of period 358h beside the
  // sample's high nibble, while in 3Eh it is the sample's low nibble beside effect E.
  EXPECT_EQ(bytes[cell], 0x13);
  EXPECT_EQ(bytes[cell + 1], 0x58);
  EXPECT_EQ(bytes[cell + 2], 0x3E);
  EXPECT_EQ(bytes[cell + 3], 0xC1);
  const std::size_t next = 1084 + 6 * 16 + 3 * 4;
  EXPECT_EQ(bytes[next], 0x00);
  EXPECT_EQ(bytes[next + 1], 0x71);
  EXPECT_EQ(bytes[next + 2], 0x03);
  EXPECT_EQ(bytes[next + 3], 0x0C);
}

TEST(ModWriter, SampleRecordCountsWordsAndEmptySlotsSayNoLoop) {
  const auto bytes = music::WriteModule(OneNoteSong());
  const std::uint8_t first[] = {0, 32, 3, 40, 0, 8, 0, 16};  // length, finetune, volume, loop in words
  // The numbers follow the 22-byte name as big-endian words: 64 bytes become 32, and the loop's 16
  // and 32 bytes become 8 and 16.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[20 + 22 + i], first[i]) << "byte " << 22 + i;
  EXPECT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 24), "tone");
  const std::size_t second = 20 + 30;
  EXPECT_EQ(bytes[second + 22] << 8 | bytes[second + 23], 0);
  EXPECT_EQ(bytes[second + 28] << 8 | bytes[second + 29], 1);
  EXPECT_EQ(bytes.size(), 1084u + 1024u + 64u);
  EXPECT_EQ(bytes[1084 + 1024 + 5], 10) << "sample data follows the patterns";
}

// Each case spoils one thing in a fresh valid song, so the exception can only come from that
// change. A loop start of 48, for example, puts the loop's end at 80 in a 64-byte sample.
TEST(ModWriter, RefusesWhatAnMkModuleCannotHold) {
  struct Case {
    const char* fault;
    void (*spoil)(ModSong&);
  };
  const Case cases[] = {
      {"odd sample length", [](ModSong& s) { s.samples[0].data.push_back(0); }},
      {"loop past the end", [](ModSong& s) { s.samples[0].loopStart = 48; }},
      {"volume above 64", [](ModSong& s) { s.samples[0].volume = 65; }},
      {"a pattern the orders skip", [](ModSong& s) { s.patterns.resize(2); }},
      {"an order past the patterns", [](ModSong& s) { s.orders.push_back(1); }},
      {"no orders", [](ModSong& s) { s.orders.clear(); }},
      {"a note past B-3", [](ModSong& s) { s.patterns[0][0][0].note = 36; }},
      {"title too long", [](ModSong& s) { s.title = std::string(21, 'x'); }},
  };
  for (const Case& c : cases) {
    ModSong song = OneNoteSong();
    c.spoil(song);
    EXPECT_THROW(music::WriteModule(song), std::invalid_argument) << c.fault;
  }
}

TEST(Sections, ShortPatternsEndWithABreakAndRepeatsShareTheirPatterns) {
  music::Section s(100, 48);
  // The notes repeat every 36 rows, not every 48, so the three pieces start on notes 0, 12 and 24
  // and cannot be taken for repeats of each other.
  for (int r = 0; r < 100; ++r) s.At(music::kLeadChannel, r) = ModCell{1, r % 36, 0, 0};
  ModSong song;
  music::AppendSection(song, s);
  music::AppendSection(song, s);
  ASSERT_EQ(song.patterns.size(), 3u);
  EXPECT_EQ(song.orders, (std::vector<std::uint8_t>{0, 1, 2, 0, 1, 2}));
  // 100 rows cut at 48 leave pieces of 48, 48 and 4 rows, and the break sits on the last row of
  // each.
  const int breakRows[] = {47, 47, 3};
  for (int p = 0; p < 3; ++p) {
    int breaks = 0;
    for (int r = 0; r < 64; ++r) {
      for (const ModCell& c : song.patterns[p][r]) {
        if (c.effect == music::kPatternBreak) {
          ++breaks;
          EXPECT_EQ(r, breakRows[p]) << "pattern " << p;
          EXPECT_EQ(c.param, 0);
        }
      }
    }
    EXPECT_EQ(breaks, 1) << "pattern " << p;
  }
  EXPECT_EQ(song.patterns[1][0][music::kLeadChannel].note, 48 % 36);
}

// Speed and tempo are both written as Fxx, so they need two channels whose effect column is free.
// With bass and chords holding arpeggios, lead takes the speed and drums the tempo.
TEST(Sections, SongWideEffectsFindAFreeChannelOnceThePartsAreWritten) {
  music::Section s(64, 64);
  s.SetSpeedAndTempo(0, 6, 140);  // asked for before the parts fill the row
  for (int c : {music::kBassChannel, music::kChordChannel}) s.At(c, 0) = ModCell{1, 0, 0x0, 0x47};
  ModSong song;
  music::AppendSection(song, s);
  const auto& row = song.patterns[0][0];
  EXPECT_EQ(row[music::kBassChannel].param, 0x47) << "the part's own effect stays";
  EXPECT_EQ(row[music::kChordChannel].param, 0x47);
  EXPECT_EQ(row[music::kLeadChannel].effect, music::kSetSpeed);
  EXPECT_EQ(row[music::kLeadChannel].param, 6);
  EXPECT_EQ(row[music::kDrumChannel].effect, music::kSetSpeed);
  EXPECT_EQ(row[music::kDrumChannel].param, 140);

  music::Section full(64, 64);
  // A cell with an effect but no sample still takes up its channel. With all four taken the tempo
  // has nowhere to go, which shows when the section is appended, not when SetTempo is called.
  for (int c = 0; c < 4; ++c) full.At(c, 10) = ModCell{0, -1, 0xA, 0x01};
  full.SetTempo(10, 100);
  EXPECT_THROW(music::AppendSection(song, full), std::logic_error);
}

}  // namespace
