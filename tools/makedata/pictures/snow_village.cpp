// "Snow.dat" / "Snow.pal": a village on a snowy night for the snowfall. The sky is colour 0
// itself (a deep night blue, not black), because flakes are drawn only over colour 0: they
// fall through the open sky and pass behind the moon, the hills, houses and trees. Rows 188
// to 190 are left in colour 0 across the screen above a snow bank, so the flakes that reach
// them stay there and pile up into a drift along the bottom.
#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_scenery.h"
#include "makedata/art/glow.h"
#include "makedata/art/shapes.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

constexpr std::uint8_t kSky = 0;                  // where the snow can fall
constexpr int kHalo = 1, kHaloCount = 12;         // just above the sky's blue to pale
constexpr int kMoon = 13, kMoonCount = 8;
constexpr std::uint8_t kStarDim = 21, kStarBright = 22;
constexpr int kSnow = 30, kSnowCount = 24;
constexpr int kPine = 60, kPineCount = 8;
constexpr std::uint8_t kTrunk = 68, kPineSnow = 69;
constexpr std::uint8_t kWall = 70, kWallShade = 71, kRoof = 72, kRoofEdge = 73, kWindow = 74, kFrame = 75;
constexpr std::uint8_t kWallB = 76, kWallBShade = 77;
constexpr int kLamp = 80, kLampCount = 10;        // lamplight on the snow, dark to warm
constexpr std::uint8_t kChurch = 90, kChurchShade = 91, kSpire = 92;
constexpr std::uint8_t kFlakeWhite = 234;         // the scene's snow colour: no pixel uses it
constexpr std::uint8_t kMarker = 245;             // the scene's two marker pixels

constexpr int kPileTop = 188, kPileBottom = 190;
constexpr int kMoonX = 52, kMoonY = 22, kMoonRadius = 10;

void SetUpPalette(Picture& p) {
  SetEntry(p, kSky, {1, 2, 10});
  Ramp(p, kHalo, kHalo + kHaloCount - 1, {3, 4, 14}, {26, 28, 44});
  Ramp(p, kMoon, kMoon + kMoonCount - 1, {40, 40, 42}, {63, 63, 58});
  SetEntry(p, kStarDim, {30, 32, 44});
  SetEntry(p, kStarBright, {60, 62, 63});
  Ramp(p, kSnow, kSnow + kSnowCount - 1, {6, 8, 22}, {54, 57, 62});
  Ramp(p, kPine, kPine + kPineCount - 1, {0, 5, 4}, {7, 26, 13});
  SetEntry(p, kTrunk, {14, 8, 3});
  SetEntry(p, kPineSnow, {50, 54, 62});
  SetEntry(p, kWall, {28, 15, 8});
  SetEntry(p, kWallShade, {16, 8, 5});
  SetEntry(p, kWallB, {20, 18, 22});
  SetEntry(p, kWallBShade, {11, 10, 14});
  SetEntry(p, kRoof, {46, 50, 60});
  SetEntry(p, kRoofEdge, {30, 34, 48});
  SetEntry(p, kWindow, {63, 46, 12});
  SetEntry(p, kFrame, {9, 4, 2});
  Ramp(p, kLamp, kLamp + kLampCount - 1, {30, 30, 40}, {63, 54, 34});
  SetEntry(p, kChurch, {24, 22, 26});
  SetEntry(p, kChurchShade, {13, 12, 16});
  SetEntry(p, kSpire, {40, 44, 56});
  SetEntry(p, kFlakeWhite, {63, 63, 63});
  SetEntry(p, kMarker, {63, 20, 8});
}

void PaintMoonAndStars(Picture& p) {
  PaintGlow(p, kMoonX, kMoonY, 24, kHalo - 1, kHaloCount + 1, [](std::uint8_t c) { return c == kSky; });
  // The glow's weakest level is the sky itself; everything it lifted is now a halo entry.
  PaintMoon(p, kMoonX, kMoonY, kMoonRadius, kMoon, kMoonCount);
  Dice dice(3112);
  AddStars(p, dice, 140, 0, 0, kWidth - 1, 120, kStarDim, kStarBright, [](std::uint8_t c) { return c == kSky; });
}

void PaintChurch(Picture& p, int x, int baseY) {
  FillRect(p, x, baseY - 22, x + 17, baseY, kChurch);
  FillRect(p, x + 13, baseY - 22, x + 17, baseY, kChurchShade);
  Mask roof;
  AddTriangle(roof, {x - 2, baseY - 22}, {x + 9, baseY - 31}, {x + 20, baseY - 22});
  PaintMask(p, roof, [](int, int) { return kRoof; });
  FillRect(p, x + 2, baseY - 44, x + 8, baseY - 22, kChurch);
  Mask spire;
  AddTriangle(spire, {x + 1, baseY - 44}, {x + 5, baseY - 62}, {x + 10, baseY - 44});
  PaintMask(p, spire, [](int, int) { return kSpire; });
  FillRect(p, x + 4, baseY - 38, x + 6, baseY - 34, kWindow);
  for (int w = 0; w < 3; ++w) FillRect(p, x + 3 + w * 5, baseY - 16, x + 4 + w * 5, baseY - 10, kWindow);
}

void PaintVillage(Picture& p) {
  const std::vector<int> far = HillLine(140, 10, 1.3);
  PaintSnow(p, far, kPileTop - 1, kSnow, kSnowCount - 8);
  const PineColours pine{kPine, kPineCount, kPineSnow, kTrunk};
  for (const int x : {12, 30, 86, 210, 262, 300}) PaintPine(p, x, far[x] + 3, 16 + (x % 7) * 2, pine);
  PaintChurch(p, 228, far[236] + 4);
  const std::vector<int> near = HillLine(166, 6, 3.7);
  PaintSnow(p, near, kPileTop - 1, kSnow + 6, kSnowCount - 6);
  const HouseColours warm{kWall, kWallShade, kRoof, kRoofEdge, kWindow, kFrame};
  const HouseColours stone{kWallB, kWallBShade, kRoof, kRoofEdge, kWindow, kFrame};
  PaintHouse(p, 44, near[56] + 4, 26, 16, warm);
  PaintHouse(p, 112, near[122] + 3, 20, 13, stone);
  PaintHouse(p, 150, near[164] + 5, 30, 18, warm);
  PaintHouse(p, 270, near[280] + 4, 22, 14, stone);
  // Window light spilling onto the snow in front of the houses.
  for (const int x : {57, 165, 281})
    PaintGlow(p, x, near[x] + 6, 16, kLamp, kLampCount,
              [](std::uint8_t c) { return c >= kSnow && c < kSnow + kSnowCount; });
  for (const int x : {8, 94, 134, 200, 246, 312}) PaintPine(p, x, near[x] + 6, 26 + (x % 5) * 4, pine);
}

void PaintForeground(Picture& p) {
  // The bank the drift settles on, brightest on its crest.
  for (int y = kPileBottom + 1; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int level = (kSnowCount - 1) * 64 - (y - kPileBottom - 1) * 160 - ((x * 7) % 96);
      Plot(p, x, y, DitherSixtyFourths(kSnow, kSnowCount, level, x, y));
    }
  // The gap the drift grows into.
  FillRect(p, 0, kPileTop, kWidth - 1, kPileBottom, kSky);
}

}  // namespace

Picture DrawSnowVillage() {
  Picture p;
  SetUpPalette(p);
  PaintMoonAndStars(p);
  PaintVillage(p);
  PaintForeground(p);
  return p;
}
