// The console's teletype on the graphics screen: 8x8 glyphs on 40x25 cells in the text
// colour's palette entry, wrapping and scrolling as on the text screen; and the reports a
// show ends with, written where the viewer is looking.
#include <gtest/gtest.h>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/machine/scanout.h"

namespace target {
extern const std::uint8_t kCp437Font8x8[256 * 8];
}

using target::VideoMode;
using testing_support::TestMachine;

namespace {

constexpr int kCellsPerRow = 40;

// The character a graphics-screen cell shows (its lit pixels against the 8x8 font), or '?'
// when it shows none of them exactly; `colour` is set to the lit pixels' value.
char CellCharacter(const std::uint8_t* memory, int row, int column, int* colour = nullptr) {
  std::uint8_t bits[8];
  for (int y = 0; y < 8; ++y) {
    bits[y] = 0;
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t p = memory[(row * 8 + y) * 320 + column * 8 + x];
      if (p != 0) {
        bits[y] |= static_cast<std::uint8_t>(0x80 >> x);
        if (colour) *colour = p;
      }
    }
  }
  for (int c = 0x20; c < 0x120; ++c) {  // printable ones first, so a blank reads as ' '
    const int ch = c & 0xFF;
    if (std::equal(bits, bits + 8, target::kCp437Font8x8 + ch * 8)) return static_cast<char>(ch);
  }
  return '?';
}

std::string GraphicsRowText(const std::uint8_t* memory, int row) {
  std::string text;
  for (int column = 0; column < kCellsPerRow; ++column) text += CellCharacter(memory, row, column);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(GraphicsTeletype, TheFontHasItsCharactersAndBlanks) {
  const auto glyph = [](int ch) { return target::kCp437Font8x8 + ch * 8; };
  EXPECT_TRUE(std::all_of(glyph(' '), glyph(' ') + 8, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(glyph(0xDB), glyph(0xDB) + 8, [](std::uint8_t b) { return b == 0xFF; }));  // full block
  for (const int ch : {int{'A'}, int{'e'}, int{'0'}, int{'^'}, 0x9B, 0xE1})
    EXPECT_TRUE(std::any_of(glyph(ch), glyph(ch) + 8, [](std::uint8_t b) { return b != 0; })) << ch;
  EXPECT_FALSE(std::equal(glyph('O'), glyph('O') + 8, glyph('0')));
}

TEST(GraphicsTeletype, GlyphsGoOntoThePictureInTheTextColourAndLeaveTheTextCellsAlone) {
  TestMachine t;
  auto& m = t.machine();
  m.SetMode(VideoMode::kGraphics320x200);
  std::fill_n(m.vga().graphicsMemory(), 64000, 99);  // a picture
  const auto cellsBefore = m.vga().textCells();
  m.console().SetForeground(12);
  m.console().Write("Hi");
  int colour = 0;
  EXPECT_EQ(CellCharacter(m.vga().graphicsMemory(), 0, 0, &colour), 'H');
  EXPECT_EQ(colour, 12);
  EXPECT_EQ(CellCharacter(m.vga().graphicsMemory(), 0, 1), 'i');
  // The glyph's other pixels are black; the picture beside and below the text stays.
  EXPECT_EQ(m.vga().graphicsMemory()[7 * 320 + 0], 0);
  EXPECT_EQ(m.vga().graphicsMemory()[0 * 320 + 16], 99);
  EXPECT_EQ(m.vga().graphicsMemory()[8 * 320 + 0], 99);
  EXPECT_EQ(m.vga().textCells(), cellsBefore);
  EXPECT_EQ(m.console().column(), 2);
}

struct CursorCase {
  const char* what;
  std::string written;
  int row, column;
  std::vector<std::string> rows;  // the picture's text rows from the top
};

TEST(GraphicsTeletype, FortyColumnsWrapAndTheBottomRowScrollsThePictureUp) {
  const std::string forty(40, 'x');
  std::string twentyFiveLines;
  for (int i = 0; i < 25; ++i) twentyFiveLines += std::string(1, static_cast<char>('a' + i)) + "\r\n";
  const CursorCase cases[] = {
      {"the 41st character", forty + "y", 1, 1, {forty, "y"}},
      {"CR LF", "ab\r\ncd", 1, 2, {"ab", "cd"}},
      {"Backspace", "ab\bc", 0, 2, {"ac"}},
      {"the line feed from the last row", twentyFiveLines + "z", 24, 1, {"b", "c"}},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    auto& m = t.machine();
    m.SetMode(VideoMode::kGraphics320x200);
    m.console().Write(c.written);
    EXPECT_EQ(m.console().row(), c.row);
    EXPECT_EQ(m.console().column(), c.column);
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(GraphicsRowText(m.vga().graphicsMemory(), static_cast<int>(r)), c.rows[r]) << r;
  }
  // After a scroll the bottom row holds only what was written since.
  TestMachine t;
  t.machine().SetMode(VideoMode::kGraphics320x200);
  std::fill_n(t.machine().vga().graphicsMemory(), 64000, 5);
  t.machine().console().Write(twentyFiveLines);
  const std::uint8_t* memory = t.machine().vga().graphicsMemory();
  EXPECT_EQ(CellCharacter(memory, 23, 0), 'y');
  EXPECT_EQ(memory[23 * 8 * 320 + 8], 5);  // the picture beside it moved up with it
  EXPECT_TRUE(std::all_of(memory + 64000 - 8 * 320, memory + 64000, [](std::uint8_t p) { return p == 0; }));
}

struct ReportCase {
  const char* what;
  void (*end)();
  int code;
  const char* row0;
};

TEST(GraphicsTeletype, ARuntimeErrorOrABreakOnTheGraphicsScreenIsSeenOnThePicture) {
  const ReportCase cases[] = {
      {"a runtime error", [] { FatalErrorReport(2, 0x0012'0034); }, 2, "Runtime error 002 at 0012:0034."},
      {"a break at a key read",
       [] {
         target::CurrentMachine().keyboard().RequestBreak(target::scan::kBreak, {0, 0});
         TakeKey();
       },
       255, "^C"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    EXPECT_EQ(t.Run([&] {
      SetGraphicsMode();
      for (int i = 8 * 320; i < 64000; ++i) FrameBuffer[i] = 200;  // a picture below the first row
      c.end();
    }),
              c.code);
    target::Frame frame;
    target::TakeFrame(t.machine(), frame);
    ASSERT_EQ(frame.mode, VideoMode::kGraphics320x200);
    int colour = 0;
    CellCharacter(frame.pixels.data(), 0, 0, &colour);
    EXPECT_EQ(GraphicsRowText(frame.pixels.data(), 0), c.row0);
    EXPECT_EQ(colour, 7);  // the console's light grey: palette entry 7 of the picture
    EXPECT_EQ(frame.pixels[8 * 320], 200);  // the rest of the picture stays
    ASSERT_FALSE(t.consoleLines.empty());
    EXPECT_EQ(t.consoleLines.back(), c.row0);  // and the mirror still has the line
  }
}

}  // namespace
