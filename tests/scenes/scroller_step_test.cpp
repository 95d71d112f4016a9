// The scroller frame by frame: what the band shows, where a column travels, the glyph lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "display/display.h"
#include "scenes/scroller.h"
#include "support/test_machine.h"

using testing_support::TestMachine;

namespace {

constexpr int kFirstTextRow = 180;

// Screen column `column` of the text rows 180..186, "#" for the text colour.
std::string ScreenColumn(int column) {
  std::string out;
  for (int row = kFirstTextRow; row < kFirstTextRow + 7; ++row) {
    const std::uint8_t p = FrameBuffer[320 * row + column];
    out += p == kScrollTextColour ? '#' : p == 0 ? '.' : '?';
  }
  return out;
}

void UseText(std::string_view text) {
  std::string padded(text);
  padded.resize(kScrollTextLength, ' ');
  std::memcpy(ScrollText, padded.data(), kScrollTextLength);
}

void Steps(int n) {
  for (int i = 0; i < n; ++i) ScrollerStep();
}

TEST(ScrollerInit, StartsAtTheFirstCharacterWithAnEmptyBufferAndBlueEntry254) {
  TestMachine t;
  t.Run([] {
    ScrollPos = 77;
    ScrollColumn = 5;
    std::fill(std::begin(ScrollBuffer), std::end(ScrollBuffer), std::uint8_t{9});
    ScrollerInit();
  });
  EXPECT_EQ(ScrollPos, 1);
  EXPECT_EQ(ScrollColumn, 0);
  EXPECT_TRUE(std::all_of(std::begin(ScrollBuffer), std::end(ScrollBuffer), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(std::string(ScrollAlphabet, 42), std::string(kScrollAlphabetCharacters));
  EXPECT_EQ(std::string(ScrollText, 608), std::string(kScrollWording));
  EXPECT_EQ(t.TraceCalls("SetColor"), std::vector<std::string>{"SetColor 254 0 0 50"});
}

// It runs in text mode, so only the text palette saved after it keeps the blue; the graphics
// mode that follows brings its own entry 254.
TEST(ScrollerInit, TextPaletteSavedAfterItHoldsBlueInEntry254) {
  TestMachine t;
  t.Run([] {
    SetTextMode();
    ScrollerInit();
    SaveTextPalette();
  });
  EXPECT_EQ(std::vector<int>(SavedTextPalette + 3 * 254, SavedTextPalette + 3 * 255), (std::vector<int>{0, 0, 50}));
}

TEST(ScrollerStep, FirstFrameShowsAnEmptyBandAndLeavesRow186Column319Alone) {
  TestMachine t;
  t.Run([] {
    SetGraphicsMode();
    ScrollerInit();
    std::fill(&FrameBuffer[320 * 178], &FrameBuffer[320 * 188], std::uint8_t{0x77});
    ScrollerStep();
  });
  for (int offset = 57599; offset <= 59838; ++offset) ASSERT_EQ(FrameBuffer[offset], 0) << offset;
  EXPECT_EQ(FrameBuffer[59839], 0x77);  // row 186, column 319
  EXPECT_EQ(FrameBuffer[57598], 0x77);  // row 179, column 318
  EXPECT_EQ(t.TraceCalls("WaitRetrace"), std::vector<std::string>{"WaitRetrace"});
}

TEST(ScrollerStep, ColumnAppearsAt317And318NextFrameAndReachesColumn0In318thFrame) {
  TestMachine t;
  // H: two full columns, two with only the bar, two full, one empty, then the gap.
  const std::string full = "#######", bar = "...#...", empty = ".......";
  std::vector<std::string> shownAfter[4];
  t.Run([&] {
    SetGraphicsMode();
    ScrollerInit();
    UseText("H");
    Steps(2);
    shownAfter[0] = {ScreenColumn(316), ScreenColumn(317), ScreenColumn(318)};
    Steps(2);  // 4 steps
    shownAfter[1] = {ScreenColumn(314), ScreenColumn(315), ScreenColumn(316), ScreenColumn(317), ScreenColumn(318)};
    Steps(315);  // 319: the column entered in step 1 is at column 0
    shownAfter[2] = {ScreenColumn(0), ScreenColumn(1), ScreenColumn(2)};
    Steps(2);  // 321: the first two columns are gone
    shownAfter[3] = {ScreenColumn(0), ScreenColumn(1), ScreenColumn(2), ScreenColumn(3), ScreenColumn(4)};
  });
  EXPECT_EQ(shownAfter[0], (std::vector<std::string>{empty, full, full}));
  EXPECT_EQ(shownAfter[1], (std::vector<std::string>{empty, full, full, bar, bar}));
  EXPECT_EQ(shownAfter[2], (std::vector<std::string>{full, full, bar}));
  EXPECT_EQ(shownAfter[3], (std::vector<std::string>{bar, bar, full, full, empty}));
}

TEST(ScrollerStep, Column319AboveRow186IsWrittenZeroEveryFrame) {
  TestMachine t;
  t.Run([] {
    SetGraphicsMode();
    ScrollerInit();
    UseText("MMMMMMMM");
    for (int frame = 0; frame < 40; ++frame) {
      for (int row = 179; row <= 186; ++row) FrameBuffer[320 * row + 319] = 0x55;
      ScrollerStep();
      for (int row = 179; row <= 185; ++row) ASSERT_EQ(FrameBuffer[320 * row + 319], 0) << frame << "/" << row;
      ASSERT_EQ(FrameBuffer[320 * 186 + 319], 0x55) << frame;
    }
  });
  EXPECT_EQ(ScrollBuffer[319], 0);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(ScrollBuffer[320 * row + 319], 0) << row;
}

TEST(ScrollerStep, NeighbouringCharactersAreOneBlankColumnApart) {
  TestMachine t;
  std::vector<std::string> shown;
  t.Run([&] {
    SetGraphicsMode();
    ScrollerInit();
    UseText("MM");  // M's first and last columns are full
    Steps(10);
    shown = {ScreenColumn(315), ScreenColumn(316), ScreenColumn(317)};
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"#######", ".......", "#######"}));
}

TEST(ScrollerStep, WholeTextPassesIn4864FramesThenStartsAgain) {
  TestMachine t;
  std::uint16_t posBefore = 0, columnBefore = 0;
  t.Run([&] {
    SetGraphicsMode();
    ScrollerInit();
    Steps(4863);
    posBefore = ScrollPos;
    columnBefore = ScrollColumn;
    ScrollerStep();
  });
  EXPECT_EQ(posBefore, 608);
  EXPECT_EQ(columnBefore, 8);
  EXPECT_EQ(ScrollPos, 1);
  EXPECT_EQ(ScrollColumn, 0);
}

TEST(ScrollerStep, EachCharacterOfTheFontDrawsTheGlyphOfItsPlace) {
  // The font's glyphs in their order: letters, the digits 1 to 9 and 0, the four marks, space.
  const std::string inFontOrder = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.,!- ";
  TestMachine t;
  std::vector<int> glyphs;
  t.Run([&] {
    SetGraphicsMode();
    ScrollerInit();
    UseText(inFontOrder);
    for (std::size_t k = 0; k < inFontOrder.size(); ++k) {
      ScrollerStep();  // looks the character up and enters its first column
      glyphs.push_back(ScrollGlyph);
      Steps(7);
    }
  });
  std::vector<int> expected;
  for (int g = 1; g <= 41; ++g) expected.push_back(g);
  EXPECT_EQ(glyphs, expected);
}

// Glyph numbers: H 8, M 13, space 41.
TEST(ScrollerStep, CharacterOutsideTheAlphabetRepeatsTheGlyphBeforeIt) {
  struct Case {
    const char* name;
    std::string text;  // padded with blanks to 608
    int steps;         // the glyph is looked up in the step after a multiple of 8
    int glyph;
    std::string lastColumnShown;  // column 318 after one more step
  };
  std::string wrapping(608, ' ');
  wrapping[0] = '?';
  wrapping[607] = 'M';
  const Case cases[] = {
      {"after a letter", "H?", 9, 8, "#######"},
      {"after a space", "H ?", 17, 41, "......."},
      {"lower case", "Mm", 9, 13, "#######"},
      {"a space is found", "H ", 9, 41, "......."},
      {"the very first character", "?", 1, 41, "......."},
      {"after the wrap", wrapping, 4865, 13, "#######"},
  };
  for (const auto& c : cases) {
    TestMachine t;
    std::string shown;
    t.Run([&] {
      SetGraphicsMode();
      ScrollerInit();
      UseText(c.text);
      Steps(c.steps);
      ScrollerStep();
      shown = ScreenColumn(318);
    });
    EXPECT_EQ(ScrollGlyph, c.glyph) << c.name;
    EXPECT_EQ(shown, c.lastColumnShown) << c.name;
  }
}

}  // namespace
