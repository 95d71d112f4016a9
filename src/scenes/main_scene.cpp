#include "scenes/main_scene.h"

#include "data/data_files.h"
#include "data/pictures.h"
#include "data/unpack.h"
#include "display/block_wipe.h"
#include "display/display.h"
#include "display/fades.h"
#include "scenes/drift_flakes.h"
#include "scenes/scroller.h"
#include "scenes/wave_table.h"

// Listed in drawing order: a later bar covers the entries it shares with an earlier one.
const CopperBar kCopperBarTable[kCopperBars] = {
    {10, 2, 0, 3},  {15, 3, 0, 4},  {20, 4, 0, 5},  {25, 5, 0, 6},  {30, 6, 0, 7},  {35, 7, 0, 7},
    {40, 6, 0, 7},  {45, 5, 0, 7},  {50, 4, 0, 7},  {55, 3, 0, 7},  {60, 2, 0, 7},  {65, 1, 0, 7},
    {70, 0, 0, 7},  {75, 0, 1, 7},  {80, 0, 2, 6},  {85, 0, 3, 5},  {90, 0, 4, 4},  {95, 0, 5, 3},
    {100, 0, 6, 2}, {105, 0, 7, 1}, {110, 0, 7, 0},
};

std::int16_t BarFrame = 0;

namespace {

constexpr int kBarEntries = 15;
constexpr std::int16_t kBarBaseCentre = 100;
// 157 frames are one period of the wave (2 pi / 0.04 = 157.08 entries).
constexpr std::int16_t kLastBarFrame = 156;
constexpr std::uint8_t kEscMakeCode = 1;

std::int16_t BarBase(int tableOffset) {
  return static_cast<std::int16_t>(WaveTable[BarFrame + tableOffset] + kBarBaseCentre);
}

void UnpackMainSceneFiles() {
  UnpackFile(kCopperPictureFile, kPictureTemp);
  UnpackFile(kCopperPaletteFile, kPaletteTemp);
}

void BlackOutPalette() {
  for (unsigned i = 0; i <= 255; ++i) SetColor(i, 0, 0, 0);
}

void ClearRows(int firstRow, int lastRow) {
  for (int column = 0; column <= 319; ++column)
    for (int row = firstRow; row <= lastRow; ++row) FrameBuffer[320 * row + column] = 0;
}

// The band below reaches row 200, the first unshown row: the scroller and the flakes need
// black to draw on, and the picture keeps only rows 49 to 161.
void ClearBands() {
  ClearRows(0, 48);
  ClearRows(162, 200);
}

void DrawBars() {
  for (const CopperBar& bar : kCopperBarTable) DrawBar(BarBase(bar.tableOffset), bar.red, bar.green, bar.blue);
}

// Bars 5 and 1 go black where they stand now; the next frame draws them again.
void ClearTwoBars() {
  ClearBar(BarBase(30));
  ClearBar(BarBase(10));
}

}  // namespace

void DrawBar(std::int16_t base, std::int16_t red, std::int16_t green, std::int16_t blue) {
  static constexpr std::int16_t kLevels[kBarEntries] = {1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};
  for (int j = 0; j < kBarEntries; ++j) {
    const std::int16_t m = kLevels[j];
    SetColor(static_cast<unsigned>(base + j) & 0xFF, static_cast<unsigned>(red * m) & 0xFF,
             static_cast<unsigned>(green * m) & 0xFF, static_cast<unsigned>(blue * m) & 0xFF);
  }
}

void ClearBar(std::int16_t base) {
  for (int j = 0; j < kBarEntries; ++j) SetColor(static_cast<unsigned>(base + j) & 0xFF, 0, 0, 0);
}

void MainScene() {
  UnpackMainSceneFiles();
  BlockWipe(40, 50, 0);
  LoadPalette(kPaletteTemp);
  BlackOutPalette();
  LoadPicture(kPictureTempLowerCase);
  ClearBands();
  FadeIn(30, 30);
  DriftFlakesInit();
  WaitMilliseconds(600);
  ComputeWaveTable();

  BarFrame = 0;
  // Only the controller's last code: the ESC keystroke stays in the buffer for the greeting.
  do {
    MainSceneFrame();
  } while (LastScanCode() != kEscMakeCode);
}

void MainSceneFrame() {
  ++BarFrame;
  DrawBars();
  DriftFlakesStep();
  ScrollerStep();
  WaitRetrace();  // already inside the retrace the scroller waited for: returns at once
  ClearTwoBars();
  if (BarFrame == kLastBarFrame) BarFrame = -1;
}
