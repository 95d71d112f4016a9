// The first greeting: two wishes written over each other in one place. Colour 1 carries the
// first, colour 2 the second, and the pixels both share are colour 3, which the scene keeps
// lit through the cross-fade; the group's signature is colour 3 too, so it stays throughout.
// Those three entries are lit only by the scene, in purple; the rest is a quiet night.
#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/art/brush_scenery.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

constexpr std::uint8_t kFirstWish = 1, kSecondWish = 2, kShared = 3;
constexpr std::uint8_t kWipe = 15;
constexpr int kSky = 16, kSkyCount = 32;
constexpr int kDarkSkyRows = 106;
constexpr std::uint8_t kStarDim = 48, kStarBright = 49;
constexpr int kSnow = 64, kSnowCount = 16;
constexpr int kPine = 80, kPineCount = 8;
constexpr std::uint8_t kTrunk = 88, kPineSnow = 89;
constexpr std::uint8_t kWall = 90, kWallShade = 91, kRoof = 92, kRoofEdge = 93, kWindow = 94, kFrame = 95;

void SetUpPalette(Picture& p) {
  // The second wish must stay dark until the cross-fade: the scene leaves entry 2 as the
  // file has it. Entries 1 and 3 start where the bring-up ends, full purple.
  SetEntry(p, kFirstWish, {63, 0, 63});
  SetEntry(p, kSecondWish, {0, 0, 0});
  SetEntry(p, kShared, {63, 0, 63});
  SetEntry(p, kWipe, {42, 3, 12});  // a deep holly red for the blocks between the pictures
  Ramp(p, kSky, kSky + kSkyCount - 1, {0, 0, 0}, {8, 4, 18});
  SetEntry(p, kStarDim, {34, 36, 46});
  SetEntry(p, kStarBright, {60, 60, 63});
  Ramp(p, kSnow, kSnow + kSnowCount - 1, {8, 10, 24}, {54, 56, 62});
  Ramp(p, kPine, kPine + kPineCount - 1, {0, 6, 4}, {8, 28, 14});
  SetEntry(p, kTrunk, {16, 9, 4});
  SetEntry(p, kPineSnow, {50, 54, 60});
  SetEntry(p, kWall, {26, 14, 8});
  SetEntry(p, kWallShade, {15, 8, 5});
  SetEntry(p, kRoof, {48, 52, 60});
  SetEntry(p, kRoofEdge, {34, 38, 50});
  SetEntry(p, kWindow, {63, 48, 12});
  SetEntry(p, kFrame, {10, 5, 2});
}

void PaintNight(Picture& p) {
  // Black overhead, where the unlit wish sits in entry 2, so no trace of it shows; the glow
  // rises only below the lettering.
  for (int y = 0; y < kHeight; ++y) {
    const double level = y < kDarkSkyRows ? 0.0 : (y - kDarkSkyRows) * (kSkyCount - 1) / double(168 - kDarkSkyRows);
    for (int x = 0; x < kWidth; ++x) Plot(p, x, y, DitheredEntry(kSky, kSkyCount, level, x, y));
  }
  Dice dice(0x5EA50u);
  AddStars(p, dice, 110, 0, 0, kWidth - 1, 150, kStarDim, kStarBright,
           [](std::uint8_t c) { return c >= kSky && c < kSky + kSkyCount; });
  const std::vector<int> hill = HillLine(170, 7, 2.1);
  PaintSnow(p, hill, kHeight - 1, kSnow, kSnowCount);
  const PineColours pine{kPine, kPineCount, kPineSnow, kTrunk};
  struct Tree { int x, height; };
  for (const Tree t : {Tree{12, 40}, Tree{30, 28}, Tree{84, 18}, Tree{236, 16}, Tree{290, 30}, Tree{309, 42}})
    PaintPine(p, t.x, hill[t.x] + 5, t.height, pine);
  const HouseColours house{kWall, kWallShade, kRoof, kRoofEdge, kWindow, kFrame};
  PaintHouse(p, 120, hill[130] + 4, 22, 13, house);
  PaintHouse(p, 178, hill[188] + 4, 18, 11, house);
}

void PaintWishes(Picture& p) {
  Mask first, second, signature;
  AddTextCentred(first, "MERRY", kWidth / 2, 28, 5);
  AddTextCentred(first, "CHRISTMAS", kWidth / 2, 74, 4);
  AddTextCentred(second, "HAPPY", kWidth / 2, 28, 5);
  AddTextCentred(second, "NEW YEAR", kWidth / 2, 74, 4);
  AddTextCentred(signature, "OLVI", kWidth / 2, 118, 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool a = first.At(x, y), b = second.At(x, y);
      if (a && b) Plot(p, x, y, kShared);
      else if (a) Plot(p, x, y, kFirstWish);
      else if (b) Plot(p, x, y, kSecondWish);
      if (signature.At(x, y)) Plot(p, x, y, kShared);
    }
  }
  // A star touching the unlit wish would trace its outline: put out those few.
  for (int y = 1; y + 1 < kHeight; ++y)
    for (int x = 1; x + 1 < kWidth; ++x) {
      const std::uint8_t c = PixelAt(p, x, y);
      if (c != kStarDim && c != kStarBright) continue;
      if (PixelAt(p, x - 1, y) == kSecondWish || PixelAt(p, x + 1, y) == kSecondWish ||
          PixelAt(p, x, y - 1) == kSecondWish || PixelAt(p, x, y + 1) == kSecondWish)
        Plot(p, x, y, kSky);
    }
}

}  // namespace

Picture DrawGreetingFirst() {
  Picture p;
  SetUpPalette(p);
  PaintNight(p);
  PaintWishes(p);
  return p;
}
