// "1ST.DAT" / "1ST.PAL": the title. A starry winter night with the moon in a soft halo over
// snowy hills, pines and a hamlet, under the bevelled title. The sky and
// the halo share one ramp, so the glow adds to the sky's own gradient without seams.
#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/art/brush_scenery.h"
#include "makedata/art/glow.h"
#include "makedata/art/shapes.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

// Paints the title screen into one Picture from back to front: sky, stars and moon, then far hills
// with their trees and houses, then nearer hills and larger pines, and the lettering over
// everything. The painters store entry numbers, and SetUpPalette decides what those numbers look
// like. Later layers simply overwrite earlier ones, so the order of calls in DrawTitle and of the
// steps within each painter decides what stands in front.
constexpr int kSky = 1, kSkyCount = 48;           // night blue to the halo's pale blue
// Levels count from the start of the sky ramp. Ending the plain gradient at 20 of 48 leaves 28
// levels for the halo to add.
constexpr int kSkyTopLevel = 2, kSkyHorizonLevel = 20;
constexpr int kMoon = 49, kMoonCount = 8;
constexpr std::uint8_t kStarDim = 57, kStarBright = 58;
constexpr int kSnow = 60, kSnowCount = 20;
constexpr int kPine = 80, kPineCount = 8;
constexpr std::uint8_t kTrunk = 88, kPineSnow = 89;
constexpr std::uint8_t kWall = 90, kWallShade = 91, kRoof = 92, kRoofEdge = 93, kWindow = 94, kFrame = 95;
constexpr int kGold = 100, kGoldCount = 24;
constexpr std::uint8_t kGoldLight = 124, kGoldDark = 125, kGoldRim = 126, kShadow = 127;
constexpr int kRed = 130, kRedCount = 20;
constexpr std::uint8_t kRedLight = 150, kRedDark = 151, kRedRim = 152;
constexpr std::uint8_t kSignature = 160;

constexpr int kMoonX = 284, kMoonY = 28, kMoonRadius = 13, kHaloRadius = 64;
constexpr int kHorizon = 150;

void SetUpPalette(Picture& p) {
  Ramp(p, kSky, kSky + 23, {0, 0, 6}, {10, 8, 28});
  // The second half takes up one small step after the first half's last colour, then brightens
  // faster, so the halo grows pale without a visible break at entry 25.
  Ramp(p, kSky + 24, kSky + kSkyCount - 1, {12, 11, 31}, {44, 46, 58});
  Ramp(p, kMoon, kMoon + kMoonCount - 1, {38, 38, 40}, {63, 63, 58});
  SetEntry(p, kStarDim, {34, 36, 46});
  SetEntry(p, kStarBright, {63, 63, 63});
  Ramp(p, kSnow, kSnow + kSnowCount - 1, {8, 10, 26}, {60, 62, 63});
  Ramp(p, kPine, kPine + kPineCount - 1, {0, 6, 4}, {8, 30, 14});
  SetEntry(p, kTrunk, {16, 9, 3});
  SetEntry(p, kPineSnow, {54, 58, 63});
  SetEntry(p, kWall, {26, 14, 8});
  SetEntry(p, kWallShade, {15, 8, 5});
  SetEntry(p, kRoof, {50, 54, 62});
  SetEntry(p, kRoofEdge, {34, 38, 52});
  SetEntry(p, kWindow, {63, 48, 12});
  SetEntry(p, kFrame, {10, 5, 2});
  Ramp(p, kGold, kGold + kGoldCount - 1, {63, 62, 40}, {42, 18, 0});
  SetEntry(p, kGoldLight, {63, 63, 56});
  SetEntry(p, kGoldDark, {22, 9, 0});
  SetEntry(p, kGoldRim, {6, 2, 0});
  SetEntry(p, kShadow, {0, 0, 3});
  Ramp(p, kRed, kRed + kRedCount - 1, {63, 36, 30}, {34, 0, 4});
  SetEntry(p, kRedLight, {63, 54, 50});
  SetEntry(p, kRedDark, {18, 0, 2});
  SetEntry(p, kRedRim, {5, 0, 1});
  SetEntry(p, kSignature, {20, 24, 44});
}

void PaintSky(Picture& p) {
  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Works in 64ths of a level: row 0 gives 128, or level 2, and row 75 gives 128 + 576 = 704,
      // or level 11. The division must stay last, since y / kHorizon in integers is 0 for every
      // row of this loop.
      const int sky = kSkyTopLevel * 64 + (kSkyHorizonLevel - kSkyTopLevel) * 64 * y / kHorizon;
      const int glow = GlowSixtyFourths(x - kMoonX, y - kMoonY, kHaloRadius, kSkyCount - kSkyHorizonLevel);
      Plot(p, x, y, DitherSixtyFourths(kSky, kSkyCount, sky + glow, x, y));
    }
  // The quotes are digit separators, so this is one ordinary integer; being constant, it repeats
  // the same star field on every run.
  Dice dice(24'12'93);
  // Accepting just the twelve darkest sky entries keeps stars out of the halo and the paler sky
  // near the horizon.
  AddStars(p, dice, 260, 0, 0, kWidth - 1, kHorizon - 1, kStarDim, kStarBright,
           [](std::uint8_t c) { return c >= kSky && c < kSky + 12; });
  PaintMoon(p, kMoonX, kMoonY, kMoonRadius, kMoon, kMoonCount);
}

void PaintLand(Picture& p) {
  const std::vector<int> far = HillLine(150, 8, 2.1);
  // The far hills use the 14 darker entries, 60 to 73, and the near ones below use 64 to 79, which
  // makes the nearer snow brighter. Whatever is added to the first entry must come off the count,
  // or the shades run into the pines at 80.
  PaintSnow(p, far, kHeight - 1, kSnow, kSnowCount - 6);
  const PineColours pine{kPine, kPineCount, kPineSnow, kTrunk};
  // The remainder varies the heights without a table: 20, 120 and 200 give 18, 44 gives 30 and 236
  // gives 21.
  for (const int x : {20, 44, 120, 200, 236})
    PaintPine(p, x, far[x] + 3, 18 + (x % 5) * 3, pine);
  const HouseColours house{kWall, kWallShade, kRoof, kRoofEdge, kWindow, kFrame};
  PaintHouse(p, 146, far[158] + 4, 22, 12, house);
  PaintHouse(p, 176, far[184] + 4, 16, 10, house);
  const std::vector<int> near = HillLine(178, 7, 4.4);
  // Comes after the far trees and houses, so the near slope covers whatever reaches below its
  // line.
  PaintSnow(p, near, kHeight - 1, kSnow + 4, kSnowCount - 4);
  for (const int x : {6, 296, 314}) PaintPine(p, x, near[x] + 6, 40 + (x % 3) * 4, pine);
}

void PaintTitle(Picture& p) {
  Mask xmas;
  // Centred on 150, not mid-screen, to clear the moon: at this scale the word spans about columns
  // 34 to 265, and the moon's disc begins at 271 on some of the same rows.
  AddTextCentred(xmas, "X-MAS", 150, 14, 8);
  BevelStyle gold;
  gold.faceFirst = kGold;
  gold.faceCount = kGoldCount;
  // The face colours are spread between top and bottom, which repeat the text's row and its height
  // of seven glyph rows times the scale. Moving or resizing the text means changing them as well.
  gold.top = 14;
  gold.bottom = 14 + 7 * 8;
  gold.bevel = 2;
  gold.light = kGoldLight;
  gold.dark = kGoldDark;
  gold.outline = kGoldRim;
  gold.shadow = kShadow;
  gold.shadowOffset = 4;
  PaintBevelled(p, xmas, gold);
  Mask subtitle;
  AddTextCentred(subtitle, "INTRO 1993", 150, 82, 3);
  // Starts as a copy, so the bevel width and shadow colour carry over from the gold style; a later
  // change to either affects both lines of text.
  BevelStyle red = gold;
  red.faceFirst = kRed;
  red.faceCount = kRedCount;
  red.top = 82;
  red.bottom = 82 + 3 * 7;
  red.light = kRedLight;
  red.dark = kRedDark;
  red.outline = kRedRim;
  red.shadowOffset = 3;
  PaintBevelled(p, subtitle, red);
  Mask signature;
  AddTextCentred(signature, "FROM OLVI WITH LOVE", 160, 190, 1);
  PaintFlat(p, signature, kSignature);
}

}  // namespace

Picture DrawTitle() {
  Picture p;
  SetUpPalette(p);
  PaintSky(p);
  PaintLand(p);
  PaintTitle(p);
  return p;
}
