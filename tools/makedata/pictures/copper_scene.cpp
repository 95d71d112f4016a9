// The main scene: a winter night between two black bands. The sky behind the greeting is
// painted in the bar entries, one entry per row, so the bars the scene writes into the
// palette sweep up and down behind the lettering and sink behind the snowy hills.
#include <algorithm>

#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/art/brush_scenery.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

constexpr int kTopRow = 49, kBottomRow = 161;    // the rows the scene keeps
constexpr int kSkyBottomRow = 150;               // the bar range ends here, above the hills
constexpr int kBarFirst = 50, kBarLast = 164;    // the entries the bars run through
constexpr int kSnow = 24, kSnowCount = 16;
constexpr int kPine = 40, kPineCount = 8;
constexpr std::uint8_t kTrunk = 48, kPineSnow = 49;
constexpr int kGold = 165, kGoldCount = 24;
constexpr std::uint8_t kGoldLight = 189, kGoldDark = 190, kOutline = 191, kShadow = 192;
constexpr int kRed = 193, kRedCount = 20;
constexpr std::uint8_t kRedLight = 213, kRedDark = 214;
constexpr std::uint8_t kWall = 215, kWallShade = 216, kRoof = 217, kRoofEdge = 218, kWindow = 219, kFrame = 220;
constexpr std::uint8_t kStarDim = 230, kStarBright = 231;
constexpr int kScrollerText = 254;

bool IsSky(std::uint8_t c) { return c >= kBarFirst && c <= kBarLast; }

void SetUpPalette(Picture& p) {
  // The bar entries start as a night sky, deep blue overhead to violet at the horizon, so the
  // fade-in shows a sky before the first bar is written.
  Ramp(p, kBarFirst, kBarLast, {1, 1, 8}, {14, 6, 24});
  for (int i = 21; i <= 23; ++i) SetEntry(p, i, {40, 40, 40});
  Ramp(p, kSnow, kSnow + kSnowCount - 1, {12, 14, 30}, {60, 62, 63});
  Ramp(p, kPine, kPine + kPineCount - 1, {0, 8, 4}, {10, 34, 16});
  SetEntry(p, kTrunk, {20, 11, 4});
  SetEntry(p, kPineSnow, {56, 60, 63});
  Ramp(p, kGold, kGold + kGoldCount - 1, {63, 60, 30}, {44, 20, 0});
  SetEntry(p, kGoldLight, {63, 63, 52});
  SetEntry(p, kGoldDark, {24, 10, 0});
  SetEntry(p, kOutline, {4, 1, 0});
  SetEntry(p, kShadow, {2, 1, 6});
  Ramp(p, kRed, kRed + kRedCount - 1, {63, 30, 26}, {36, 0, 4});
  SetEntry(p, kRedLight, {63, 52, 48});
  SetEntry(p, kRedDark, {20, 0, 2});
  SetEntry(p, kWall, {30, 16, 8});
  SetEntry(p, kWallShade, {18, 9, 5});
  SetEntry(p, kRoof, {54, 58, 63});
  SetEntry(p, kRoofEdge, {40, 44, 56});
  SetEntry(p, kWindow, {63, 50, 14});
  SetEntry(p, kFrame, {12, 6, 2});
  SetEntry(p, kStarDim, {40, 44, 52});
  SetEntry(p, kStarBright, {63, 63, 63});
  SetEntry(p, kScrollerText, {63, 54, 20});  // the scroller's gold, matching the lettering
  SetEntry(p, 255, {63, 63, 63});
}

void PaintSky(Picture& p) {
  // The whole bar range is spread over the open sky, so even a bar at the bottom of its
  // swing shows above the hills; lower down, between them, the last entry carries on.
  const int rows = kSkyBottomRow - kTopRow, entries = kBarLast - kBarFirst;
  for (int y = kTopRow; y <= kBottomRow; ++y) {
    const int step = std::min(y, kSkyBottomRow) - kTopRow;
    const auto entry = static_cast<std::uint8_t>(kBarFirst + (step * entries + rows / 2) / rows);
    FillRect(p, 0, y, kWidth - 1, y, entry);
  }
}

void PaintLandscape(Picture& p) {
  const std::vector<int> hill = HillLine(153, 5, 0.7);
  PaintSnow(p, hill, kBottomRow, kSnow, kSnowCount);
  const PineColours pine{kPine, kPineCount, kPineSnow, kTrunk};
  struct Tree { int x, height; };
  for (const Tree t : {Tree{14, 44}, Tree{34, 30}, Tree{52, 20}, Tree{270, 22}, Tree{288, 34}, Tree{306, 46}})
    PaintPine(p, t.x, hill[t.x] + 4, t.height, pine);
  const HouseColours house{kWall, kWallShade, kRoof, kRoofEdge, kWindow, kFrame};
  struct House { int x, width, height; };
  for (const House h : {House{96, 20, 12}, House{150, 26, 14}, House{214, 18, 11}})
    PaintHouse(p, h.x, hill[h.x + h.width / 2] + 3, h.width, h.height, house);
  for (const Tree t : {Tree{124, 16}, Tree{190, 18}, Tree{246, 14}})
    PaintPine(p, t.x, hill[t.x] + 5, t.height, pine);
}

void PaintGreeting(Picture& p) {
  Mask merry, christmas;
  AddTextCentred(merry, "MERRY", kWidth / 2, 54, 5);
  AddTextCentred(christmas, "CHRISTMAS", kWidth / 2, 95, 4);
  PaintBevelled(p, merry, {kRed, kRedCount, 54, 88, 2, kRedLight, kRedDark, kOutline, kShadow, 3});
  PaintBevelled(p, christmas, {kGold, kGoldCount, 95, 122, 2, kGoldLight, kGoldDark, kOutline, kShadow, 3});
}

}  // namespace

Picture DrawCopperScene() {
  Picture p;
  SetUpPalette(p);
  PaintSky(p);
  Dice dice(0xC0FFEEu);
  AddStars(p, dice, 70, 0, kTopRow, kWidth - 1, 140, kStarDim, kStarBright, IsSky);
  PaintGreeting(p);
  PaintLandscape(p);
  return p;
}
