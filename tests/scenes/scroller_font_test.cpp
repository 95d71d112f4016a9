// The scroller's font table and its text: layout, byte values and the wording's bounds.
#include <gtest/gtest.h>

#include <string>

#include "scenes/scroll_font.h"
#include "scenes/scroll_text.h"

namespace {

// Reads glyphs back from the font table as rows of # and dots and compares them with drawings,
// then checks single bytes, some at positions worked out without ScrollFontIndex. Glyphs and
// columns count from 1, rows from 0. Any byte other than kScrollPixelSet prints as a dot here, so
// a stray value shows up only in the test that scans every byte.
std::string GlyphRow(int glyph, int row) {
  std::string out;
  for (int column = 1; column <= 7; ++column)
    out += ScrollFont[static_cast<std::size_t>(ScrollFontIndex(glyph, column, row))] == kScrollPixelSet ? '#' : '.';
  return out;
}

TEST(ScrollFont, EveryByteIsClearOrSet) {
  for (const std::uint8_t b : ScrollFont) EXPECT_TRUE(b == 0x00 || b == 0x88) << int(b);
}

TEST(ScrollFont, GlyphsReadBackAsDrawnThroughTheColumnLayout) {
  struct Case {
    int glyph;
    const char* rows[7];
  };
  // The table is stored column by column, so shapes such as Z would come out wrong if rows and
  // columns were swapped.
  const Case cases[] = {
      {1, {"..##...", ".####..", "##..##.", "##..##.", "######.", "##..##.", "##..##."}},     // A
      {11, {"##...##", "##..##.", "##.##..", "####...", "##.##..", "##..##.", "##...##"}},    // K
      {17, {".####..", "##..##.", "##..##.", "##..##.", "##.###.", "##.###.", ".######"}},    // Q
      {26, {"#######", "....##.", "...##..", "..##...", ".##....", "##.....", "#######"}},    // Z
      {36, {".#####.", "##...##", "##..###", "##.####", "####.##", "###..##", ".#####."}},    // 0
      {38, {".......", ".......", ".......", ".......", ".......", "..##...", "..###.."}},    // ,
      {40, {".......", ".......", ".......", "######.", ".......", ".......", "......."}},    // -
      {41, {".......", ".......", ".......", ".......", ".......", ".......", "......."}},    // space
  };
  for (const auto& c : cases)
    for (int row = 0; row < 7; ++row) EXPECT_EQ(GlyphRow(c.glyph, row), c.rows[row]) << "glyph " << c.glyph << " row " << row;
}

TEST(ScrollFont, ColumnsStartTwoBytesInAndLeaveTheirEighthByteClear) {
  // Column 1 of "J" is clear but its last row; column 7 of "M" is set all the way down.
  EXPECT_EQ(ScrollFont[0], 0);
  EXPECT_EQ(ScrollFont[1], 0);
  // Row 7 lies one past the drawn rows 0..6, just before the next column's first pixel.
  for (int glyph = 1; glyph <= 40; ++glyph)
    for (int column = 1; column <= 6; ++column)
      EXPECT_EQ(ScrollFont[static_cast<std::size_t>(ScrollFontIndex(glyph, column, 7))], 0) << glyph << "/" << column;
  // A glyph takes 56 bytes and a column 8. "M" is glyph 13, so its column 7 starts at 672 + 48 + 2
  // = 722 and ends at 728.
  for (int row = 0; row < 7; ++row) EXPECT_EQ(ScrollFont[static_cast<std::size_t>(56 * 12 + 8 * 6 + 2 + row)], 0x88) << row;
  // Set in row 6 but clear in row 5: a shift by one row would fail here.
  EXPECT_EQ(ScrollFont[static_cast<std::size_t>(ScrollFontIndex(10, 1, 6))], 0x88);
  EXPECT_EQ(ScrollFont[static_cast<std::size_t>(ScrollFontIndex(10, 1, 5))], 0x00);
}

TEST(ScrollText, WordingIsExactly608CharactersOfTheAlphabet) {
  EXPECT_EQ(kScrollWording.size(), 608u);
  EXPECT_EQ(kScrollAlphabetCharacters.size(), 42u);
  // The search leaves out the alphabet's 42nd character, so wording that used it would fail.
  for (const char ch : kScrollWording)
    EXPECT_NE(kScrollAlphabetCharacters.substr(0, 41).find(ch), std::string_view::npos) << "'" << ch << "'";
}

}  // namespace
