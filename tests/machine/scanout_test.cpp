// Scan-out: DAC levels to 8 bits, the text screen's font, colours, cursor and its blink.
#include <gtest/gtest.h>

#include "support/test_machine.h"
#include "target/machine/scanout.h"

using target::Frame;
using target::VideoMode;

namespace {

// The exact value of level v is v * 255 / 63, so 42 gives 170 and 45 gives 182.14, rounded to 182.
// One level is worth about 4.05 output steps, which leaves room for all 64 levels to stay distinct
// and in order after rounding.
TEST(ScanoutLevels, SixBitLevelsSpreadOverTheWholeEightBitRangeInOrder) {
  EXPECT_EQ(target::DacTo8Bit(0), 0);
  EXPECT_EQ(target::DacTo8Bit(63), 255);
  EXPECT_EQ(target::DacTo8Bit(42), 170);
  EXPECT_EQ(target::DacTo8Bit(45), 182);
  for (int v = 1; v < 64; ++v) {
    EXPECT_GT(target::DacTo8Bit(static_cast<std::uint8_t>(v)), target::DacTo8Bit(static_cast<std::uint8_t>(v - 1)));
    // Rounded, never more than half a step from the exact value.
    EXPECT_NEAR(target::DacTo8Bit(static_cast<std::uint8_t>(v)), v * 255.0 / 63.0, 0.5);
  }
  EXPECT_EQ(target::DacTo8Bit(64 + 5), target::DacTo8Bit(5));  // only six bits count
}

TEST(ScanoutText, AttributeColoursMapOntoTheirDacEntries) {
  // Colours 0 to 7 keep their own number except 6, which uses entry 20, and the bright colours 8
  // to 15 use 56 to 63. A palette change aimed at colour 6 therefore has to write entry 20.
  const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(target::TextColourToDacEntry(c), expected[c]) << c;
}

// A blank text screen for tests to alter: each cell holds the attribute in its high byte (07h) and
// the character in its low byte (20h). The cursor stands in the last cell, clear of the top left
// cells whose pixels the tests read.
Frame TextFrame() {
  Frame f;
  f.mode = VideoMode::kText80x25;
  f.text.fill(0x0720);
  f.dac = target::DefaultTextPalette();
  f.cursorRow = 24;
  f.cursorColumn = 79;
  return f;
}

// Works for text images only, whose rows are 80 cells of 9 pixels, 720 in all. The graphics tests
// index their image directly.
std::uint32_t Pixel(const std::vector<std::uint32_t>& img, int x, int y) { return img[static_cast<std::size_t>(y) * 720 + x]; }

// Builds the expected pixel from the frame's own DAC, so a test can name an entry without fixing
// its colour. The entry's three levels start at byte 3 * entry, and each is widened to 32 bits
// before it is shifted into place under an opaque alpha.
std::uint32_t ArgbOfEntry(const Frame& f, int entry) {
  return 0xFF000000u | (std::uint32_t{target::DacTo8Bit(f.dac[3 * entry])} << 16) |
         (std::uint32_t{target::DacTo8Bit(f.dac[3 * entry + 1])} << 8) | target::DacTo8Bit(f.dac[3 * entry + 2]);
}

TEST(ScanoutText, BlinkBitSelectsABrightBackgroundInsteadOfBlinking) {
  Frame f = TextFrame();
  // Attribute 9Fh has background 9, which maps to entry 57. Were the top bit left out of the
  // background, this cell would show entry 1 like its neighbour. Blanks have no foreground pixels
  // to get in the way.
  f.text[0] = 0x9F20;  // a blank, white on bright blue (blink bit set)
  f.text[1] = 0x1F20;  // white on blue
  std::vector<std::uint32_t> img;
  target::FrameToArgb(f, img);
  ASSERT_EQ(img.size(), 720u * 400u);
  EXPECT_EQ(Pixel(img, 4, 8), ArgbOfEntry(f, 57));
  EXPECT_EQ(Pixel(img, 9 + 4, 8), ArgbOfEntry(f, 1));
}

TEST(ScanoutText, LightGreyTextShowsEntrySevenSoSetColorRecoloursIt) {
  Frame f = TextFrame();
  f.text[0] = 0x07DB;  // a full block in light grey
  // Bytes 21 to 23 are entry 7, since 3 * 7 = 21. Level 45 widens to 182, which is B6h in each
  // channel.
  f.dac[21] = f.dac[22] = f.dac[23] = 45;
  std::vector<std::uint32_t> img;
  target::FrameToArgb(f, img);
  EXPECT_EQ(Pixel(img, 3, 5), 0xFFB6B6B6u);  // 182, 182, 182
}

TEST(ScanoutText, NinthColumnRepeatsTheEighthOnlyForLineGraphics) {
  Frame f = TextFrame();
  f.text[0] = 0x07C4;  // a horizontal line: it has to join its neighbour
  f.text[1] = 0x07DB;  // a full block, also line graphics
  f.text[2] = 0x0741;  // 'A'
  f.text[3] = 0x07B0;  // a shade, outside C0h..DFh
  std::vector<std::uint32_t> img;
  target::FrameToArgb(f, img);
  const std::uint32_t fg = ArgbOfEntry(f, 7), bg = ArgbOfEntry(f, 0);
  int lineRows = 0;
  for (int y = 0; y < 16; ++y) {
    // The line covers only some rows of its cell, so the ninth column is checked just where the
    // eighth is lit. The block is lit in every row and needs no such condition.
    if (Pixel(img, 7, y) == fg) {
      ++lineRows;
      EXPECT_EQ(Pixel(img, 8, y), fg) << y;
    }
    EXPECT_EQ(Pixel(img, 9 + 8, y), fg) << y;
    EXPECT_EQ(Pixel(img, 18 + 8, y), bg) << y;
    // The ninth column must be background here whatever the shade's eighth column shows.
    EXPECT_EQ(Pixel(img, 27 + 8, y), bg) << y;
  }
  // Without this, a glyph that drew nothing would pass, as the check inside the loop would never
  // have run.
  EXPECT_GT(lineRows, 0);
}

TEST(ScanoutText, CursorIsTwoScanLinesThatBlinkSixteenFramesOnAndSixteenOff) {
  testing_support::TestMachine t;
  t.machine().console().Write("ab");
  Frame f;
  struct Case {
    std::uint64_t retraces;
    bool on;
  };
  // Frames are taken at retraces; count them from power-on.
  std::uint64_t taken = 0;
  // The cursor is on while retraces / 16 is even: 15 gives 0, 16 and 31 give 1, 32 gives 2 and 48
  // gives 3. The counts must rise, because the machine only moves forward from one case to the
  // next.
  const Case cases[] = {{1, true}, {15, true}, {16, false}, {31, false}, {32, true}, {48, false}};
  for (const Case& c : cases) {
    while (taken < c.retraces) {
      t.machine().AdvanceTo(t.machine().NextRetraceNs());
      taken = t.machine().retraceIndex();
    }
    target::TakeFrame(t.machine(), f);
    EXPECT_EQ(f.cursorOn, c.on) << "retrace " << c.retraces;
  }
  // The last case, retrace 48, leaves the cursor off, so it is switched on by hand before drawing.
  f.cursorOn = true;
  std::vector<std::uint32_t> img;
  target::FrameToArgb(f, img);
  const std::uint32_t fg = ArgbOfEntry(f, 7), bg = ArgbOfEntry(f, 0);
  const int x = 2 * 9 + 3;  // inside the cell after "ab"
  for (int y = 0; y < 16; ++y) EXPECT_EQ(Pixel(img, x, y), (y == 13 || y == 14) ? fg : bg) << "line " << y;
}

TEST(ScanoutGraphics, PixelsShowTheirPaletteEntryAndTheHiddenTailNever) {
  Frame f;
  f.mode = VideoMode::kGraphics320x200;
  f.dac = target::DefaultGraphicsPalette();
  f.pixels.fill(0);
  f.pixels[0] = 4;
  // Offset 63999 is the last visible pixel, so img.back() must show it and nothing stored after
  // it.
  f.pixels[320 * 199 + 319] = 40;
  std::vector<std::uint32_t> img;
  target::FrameToArgb(f, img);
  ASSERT_EQ(img.size(), 320u * 200u);
  EXPECT_EQ(img[0], 0xFFAA0000u);
  EXPECT_EQ(img.back(), 0xFFFF0000u);
  EXPECT_EQ(img[1], 0xFF000000u);
}

TEST(ScanoutGraphics, EveryPixelShowsItsOwnEntryWhereverItSitsInARow) {
  Frame f;
  f.mode = VideoMode::kGraphics320x200;
  // Red holds the low six bits of k and green the upper two as 0, 20, 40 or 60, so no two entries
  // look alike. Entry 200, for example, is 8, 60, 55.
  for (int k = 0; k < 256; ++k) {  // 256 different colours
    f.dac[3 * k] = static_cast<std::uint8_t>(k & 63);
    f.dac[3 * k + 1] = static_cast<std::uint8_t>((k >> 6) * 20);
    f.dac[3 * k + 2] = static_cast<std::uint8_t>(63 - (k & 63));
  }
  // 37 is odd, so any 256 neighbouring pixels of a row go through all 256 entries. Adding the row
  // number shifts the pattern by 65 entries from row to row; without it the shift would be 64 and
  // the picture would repeat every four rows.
  for (int i = 0; i < target::kVisibleBytes; ++i) f.pixels[i] = static_cast<std::uint8_t>(i * 37 + i / 320);
  std::vector<std::uint32_t> img;
  target::FrameToArgb(f, img);
  ASSERT_EQ(img.size(), static_cast<std::size_t>(target::kVisibleBytes));
  int wrong = 0;
  for (int i = 0; i < target::kVisibleBytes; ++i) {
    const int k = f.pixels[i];
    const std::uint32_t expected = 0xFF000000u | (std::uint32_t{target::DacTo8Bit(f.dac[3 * k])} << 16) |
                                   (std::uint32_t{target::DacTo8Bit(f.dac[3 * k + 1])} << 8) |
                                   target::DacTo8Bit(f.dac[3 * k + 2]);
    // The counter moves only on a mismatch, so the first five are reported one by one while all of
    // them are counted.
    if (img[i] != expected && wrong++ < 5) ADD_FAILURE() << "pixel " << i << " (entry " << k << ")";
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

namespace {

TEST(ScanoutFrames, SameImageIgnoresTheRetraceCountButNotWhatIsShown) {
  Frame a = TextFrame();
  a.index = 1;
  Frame b = a;
  b.index = 2;
  EXPECT_TRUE(target::SameImage(a, b));
  b.cursorOn = !a.cursorOn;
  EXPECT_FALSE(target::SameImage(a, b));
  // Copying a again undoes the previous change, so each check sees a single difference.
  b = a;
  // Cell 1999 is the last of the 80 * 25.
  b.text[1999] = 0x0741;
  EXPECT_FALSE(target::SameImage(a, b));
  b = a;
  b.dac[21] = 1;
  EXPECT_FALSE(target::SameImage(a, b));
  b = a;
  // The cursor is hidden in both frames, since a difference in cursorOn alone would already make
  // them unequal.
  b.cursorOn = a.cursorOn = false;
  b.cursorRow = 3;  // a hidden cursor's place shows nowhere
  EXPECT_TRUE(target::SameImage(a, b));
  b = a;
  b.mode = VideoMode::kGraphics320x200;
  EXPECT_FALSE(target::SameImage(a, b));
}

}  // namespace
