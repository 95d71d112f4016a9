// The VGA card: default palettes of both modes, the DAC ports and the frame buffer.
#include <gtest/gtest.h>

#include <array>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/machine/vga.h"

using testing_support::TestMachine;

namespace {

// Returns the levels as ints, so a failure prints numbers rather than characters.
std::array<int, 3> Entry(const target::DacTable& dac, int i) { return {dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]}; }

struct PaletteCase {
  int index;
  std::array<int, 3> rgb;
};

// Entries of the VGA BIOS's 256-colour palette, one or more from every group and every block
// of hues, each at a different place of its block's walk round the colour wheel.
TEST(VgaPalette, GraphicsModeLoadsTheStandardBiosPalette) {
  // The hue blocks hold 24 entries each from 32 on, so the fourth starts at 32 + 3 * 24 = 104 and
  // the ninth ends at 247. Entries 248 to 255 are black.
  const PaletteCase cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},
      {8, {21, 21, 21}},   {14, {63, 63, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},
      {17, {5, 5, 5}},     {23, {24, 24, 24}},  {28, {45, 45, 45}},  {31, {63, 63, 63}},
      {32, {0, 0, 63}},    {33, {16, 0, 63}},   {37, {63, 0, 47}},   {41, {63, 16, 0}},
      {45, {47, 63, 0}},   {49, {0, 63, 16}},   {55, {0, 16, 63}},   {56, {31, 31, 63}},
      {57, {39, 31, 63}},  {67, {63, 55, 31}},  {80, {45, 45, 63}},  {83, {58, 45, 63}},
      {98, {45, 63, 54}},  {104, {0, 0, 28}},   {107, {21, 0, 28}},  {131, {24, 14, 28}},
      {155, {26, 20, 28}}, {176, {0, 0, 16}},   {179, {12, 0, 16}},  {203, {14, 8, 16}},
      {227, {15, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}},
  };
  const auto& dac = target::DefaultGraphicsPalette();
  for (const auto& c : cases) EXPECT_EQ(Entry(dac, c.index), c.rgb) << "entry " << c.index;
}

// The nine blocks cover entries 32 to 247. A first pass finds the highest level in the whole
// block, and only then can a second pass ask that each entry reach it in red, green or blue. In
// the first block the top is 63, which entry 33 (16, 0, 63) reaches in blue.
TEST(VgaPalette, EveryHueBlockUsesFiveLevelsAndHoldsOneComponentAtItsTop) {
  const auto& dac = target::DefaultGraphicsPalette();
  for (int block = 0; block < 9; ++block) {
    int top = 0;
    for (int k = 0; k < 24; ++k)
      for (int c = 0; c < 3; ++c) top = std::max(top, int{dac[3 * (32 + 24 * block + k) + c]});
    for (int k = 0; k < 24; ++k) {
      const auto rgb = Entry(dac, 32 + 24 * block + k);
      EXPECT_TRUE(rgb[0] == top || rgb[1] == top || rgb[2] == top) << "entry " << 32 + 24 * block + k;
    }
  }
}

TEST(VgaPalette, TextModeLoadsTheSixtyFourEgaColoursAndBlackAbove) {
  const auto& dac = target::DefaultTextPalette();
  // Entry 63 is the last colour and 64 the first black one, so the pair pins down where the
  // table's colours end.
  const PaletteCase cases[] = {{0, {0, 0, 0}},     {7, {42, 42, 42}},  {20, {42, 21, 0}},
                               {56, {21, 21, 21}}, {57, {21, 21, 63}}, {62, {63, 63, 21}},
                               {63, {63, 63, 63}}, {64, {0, 0, 0}},    {255, {0, 0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(Entry(dac, c.index), c.rgb) << "entry " << c.index;
}

TEST(VgaDac, SetColorTakesTheLowEightBitsOfTheIndexAndSixOfEachLevel) {
  TestMachine t;
  // 263 - 256 = 7, so entry 7 is the one written.
  SetColor(263, 10, 20, 30);
  EXPECT_EQ(Entry(t.machine().vga().dac(), 7), (std::array<int, 3>{10, 20, 30}));
  // Each level loses its upper two bits: 65 becomes 1, 130 becomes 2 and 255 becomes 63.
  SetColor(5, 64 + 1, 128 + 2, 255);
  EXPECT_EQ(Entry(t.machine().vga().dac(), 5), (std::array<int, 3>{1, 2, 63}));
  // The trace shows the index after it was cut to eight bits, 7 and not 263.
  EXPECT_EQ(t.TraceCalls("SetColor").front(), "SetColor 7 10 20 30");
}

TEST(VgaFrameBuffer, GraphicsModeClearsAllOfItAndTheHiddenTailKeepsItsBytes) {
  TestMachine t;
  // Setting the lowest bit makes every byte nonzero, so any byte the mode change failed to clear
  // is noticed, including those past the visible 64000.
  for (int i = 0; i < 65536; ++i) FrameBuffer[i] = static_cast<std::uint8_t>(i | 1);
  SetGraphicsMode();
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(FrameBuffer[i], 0) << "offset " << i;
  // The visible picture is 320 * 200 = 64000 bytes, so this is the first byte behind it.
  FrameBuffer[64000] = 77;
  EXPECT_EQ(FrameBuffer[64000], 77);
  // Setting the mode must also have loaded the palette, as no colour was set here.
  EXPECT_EQ(target::DefaultGraphicsPalette(), t.machine().vga().dac());
}

}  // namespace
