// The secret part's first picture: a season's greeting whose sixteen letters are entries
// 16..31, one letter each, so the scene drains them to grey one after the other; a bar in
// colour 2 that the scene "fills" with colour 15 over rows 100..124, its rim left in colour
// 2; and an empty dome of snow whose top waits for the little flag the scene plants in 27.
#include <cmath>

#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/art/brush_scenery.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

constexpr std::uint8_t kBarEmpty = 2, kBarFull = 15;
constexpr std::uint8_t kBarFrame = 4, kLabel = 5, kLetterRim = 6;
constexpr int kFirstLetter = 16, kLetterCount = 16;
constexpr int kSky = 32, kSkyCount = 16;
constexpr std::uint8_t kStarDim = 48, kStarBright = 49;
constexpr int kSnow = 64, kSnowCount = 16;

// The bar: its inside spans the recoloured rows and two rows more on each side.
constexpr int kBarLeft = 40, kBarRight = 279, kBarTop = 98, kBarBottom = 126;
// Where the flag's pole stands: the dome's summit is just below it.
constexpr int kFlagPoleX = 135, kSummitY = 169;

void SetUpPalette(Picture& p) {
  SetEntry(p, kBarEmpty, {22, 0, 6});
  SetEntry(p, kBarFull, {63, 24, 6});
  SetEntry(p, kBarFrame, {40, 42, 48});
  SetEntry(p, kLabel, {54, 56, 63});
  SetEntry(p, kLetterRim, {2, 2, 8});
  // Festive colours the scene drains away: red, green and gold in turn.
  static constexpr Rgb kLetterColours[] = {{63, 8, 8}, {8, 54, 16}, {63, 50, 8}, {56, 12, 40}};
  for (int i = 0; i < kLetterCount; ++i) SetEntry(p, kFirstLetter + i, kLetterColours[i % 4]);
  Ramp(p, kSky, kSky + kSkyCount - 1, {0, 0, 3}, {8, 5, 20});
  SetEntry(p, kStarDim, {34, 36, 46});
  SetEntry(p, kStarBright, {60, 60, 63});
  Ramp(p, kSnow, kSnow + kSnowCount - 1, {10, 12, 30}, {58, 60, 63});
}

void PaintSky(Picture& p) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) Plot(p, x, y, DitheredEntry(kSky, kSkyCount, y * (kSkyCount - 1) / 199.0, x, y));
  Dice dice(0x1D0Cu);
  AddStars(p, dice, 100, 0, 0, kWidth - 1, 150, kStarDim, kStarBright,
           [](std::uint8_t c) { return c >= kSky && c < kSky + kSkyCount; });
}

void PaintLetters(Picture& p) {
  // Each letter is its own mask so it can take its own entry, in reading order.
  struct Line { const char* text; int y; };
  int entry = kFirstLetter;
  Mask all;
  for (const Line line : {Line{"SEASONS", 8}, Line{"GREETINGS", 44}}) {
    const int scale = 4;
    int x = kWidth / 2 - TextWidth(line.text, scale) / 2;
    for (const char* c = line.text; *c != '\0'; ++c, x += 6 * scale) {
      Mask letter;
      AddText(letter, std::string_view(c, 1), x, line.y, scale);
      AddText(all, std::string_view(c, 1), x, line.y, scale);
      PaintFlat(p, letter, static_cast<std::uint8_t>(entry++));
    }
  }
  // A dark rim keeps the letters readable while they are black between colour and grey.
  for (int y = 1; y + 1 < kHeight; ++y)
    for (int x = 1; x + 1 < kWidth; ++x)
      if (!all.At(x, y) && (all.At(x - 1, y) || all.At(x + 1, y) || all.At(x, y - 1) || all.At(x, y + 1)))
        Plot(p, x, y, kLetterRim);
}

void PaintBar(Picture& p) {
  Mask label;
  AddTextCentred(label, "DESTROYING HDD", kWidth / 2, 80, 2);
  PaintFlat(p, label, kLabel);
  FillRect(p, kBarLeft - 2, kBarTop - 2, kBarRight + 2, kBarBottom + 2, kBarFrame);
  FillRect(p, kBarLeft, kBarTop, kBarRight, kBarBottom, kBarEmpty);
}

void PaintDome(Picture& p) {
  std::vector<int> top(kWidth);
  for (int x = 0; x < kWidth; ++x) top[x] = kSummitY + (x - kFlagPoleX) * (x - kFlagPoleX) / 700;
  PaintSnow(p, top, kHeight - 1, kSnow, kSnowCount);
}

}  // namespace

Picture DrawSecretFirst() {
  Picture p;
  SetUpPalette(p);
  PaintSky(p);
  PaintLetters(p);
  PaintBar(p);
  PaintDome(p);
  return p;
}
