// The closing picture, held until the viewer presses a key: a sleigh crossing a full moon
// over a snowy village, with a snowman waving goodbye and the wish for the coming year.
#include <cmath>

#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/art/brush_scenery.h"
#include "makedata/art/glow.h"
#include "makedata/art/shapes.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

// Builds one indexed 320x200 picture by painting over itself from back to front. The painters
// share a single Picture: they write the palette entry numbers declared here, and SetUpPalette
// gives those entries their colours. The sky fills the whole screen, so it has to come first; the
// moon must precede the sleigh that is silhouetted on it, and the snow must precede the snowman
// standing on it. Positions are fixed screen coordinates, so moving the moon means moving the
// sleigh too.
constexpr std::uint8_t kWipe = 15;
// A ramp owns the entries from its first number for its count, and several ramps touch: the sky
// takes 16 to 47 and the moon starts at 48, the snow takes 70 to 85 and the pines start at 86.
// Raising a count without shifting its neighbour would recolour the neighbour.
constexpr int kSky = 16, kSkyCount = 32;
constexpr int kMoon = 48, kMoonCount = 16;
constexpr std::uint8_t kSilhouette = 64, kStarDim = 65, kStarBright = 66;
constexpr int kSnow = 70, kSnowCount = 16;
constexpr int kPine = 86, kPineCount = 8;
constexpr std::uint8_t kTrunk = 94, kPineSnow = 95;
constexpr std::uint8_t kWall = 96, kWallShade = 97, kRoof = 98, kRoofEdge = 99, kWindow = 100, kFrame = 101;
constexpr int kBody = 102, kBodyCount = 12;  // the snowman's snow, shadowed to lit
constexpr std::uint8_t kCoal = 114, kCarrot = 115, kScarf = 116, kScarfDark = 117, kHat = 118, kHatBand = 119;
constexpr int kIce = 130, kIceCount = 24;
constexpr std::uint8_t kIceLight = 154, kIceDark = 155, kOutline = 156, kShadow = 157, kHint = 158;

constexpr int kMoonX = 232, kMoonY = 76, kMoonRadius = 34;
constexpr int kHaloRadius = 110, kHaloEntries = 12;

void SetUpPalette(Picture& p) {
  SetEntry(p, kWipe, {10, 12, 30});
  // Ramp's bounds are both inclusive, hence the "- 1" here and below: 16 + 32 - 1 ends at 47, one
  // short of the moon's first entry.
  Ramp(p, kSky, kSky + kSkyCount - 1, {0, 0, 4}, {22, 16, 36});
  Ramp(p, kMoon, kMoon + kMoonCount - 1, {40, 38, 30}, {63, 62, 52});
  SetEntry(p, kSilhouette, {2, 2, 6});
  SetEntry(p, kStarDim, {36, 38, 48});
  SetEntry(p, kStarBright, {63, 63, 63});
  Ramp(p, kSnow, kSnow + kSnowCount - 1, {10, 12, 28}, {58, 60, 63});
  Ramp(p, kPine, kPine + kPineCount - 1, {0, 7, 4}, {10, 32, 16});
  SetEntry(p, kTrunk, {18, 10, 4});
  SetEntry(p, kPineSnow, {54, 58, 63});
  SetEntry(p, kWall, {28, 15, 8});
  SetEntry(p, kWallShade, {17, 9, 5});
  SetEntry(p, kRoof, {52, 56, 62});
  SetEntry(p, kRoofEdge, {38, 42, 54});
  SetEntry(p, kWindow, {63, 50, 14});
  SetEntry(p, kFrame, {11, 6, 2});
  Ramp(p, kBody, kBody + kBodyCount - 1, {24, 28, 44}, {63, 63, 63});
  SetEntry(p, kCoal, {4, 4, 6});
  SetEntry(p, kCarrot, {63, 30, 4});
  SetEntry(p, kScarf, {54, 6, 8});
  SetEntry(p, kScarfDark, {32, 2, 4});
  SetEntry(p, kHat, {6, 6, 10});
  SetEntry(p, kHatBand, {50, 4, 6});
  // This ramp runs from bright to dark, the reverse of the snow, moon and body ramps, so its first
  // entry is the white one.
  Ramp(p, kIce, kIce + kIceCount - 1, {63, 63, 63}, {20, 34, 58});
  SetEntry(p, kIceLight, {63, 63, 63});
  SetEntry(p, kIceDark, {8, 14, 34});
  SetEntry(p, kOutline, {1, 2, 8});
  SetEntry(p, kShadow, {3, 2, 10});
  SetEntry(p, kHint, {34, 40, 58});
}

void PaintSkyAndMoon(Picture& p) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The moon's halo lifts the sky towards its brighter entries, a little flattened.
      const int halo = GlowSixtyFourths(x - kMoonX, (y - kMoonY) * 6 / 5, kHaloRadius, kHaloEntries + 1);
      // The level counts ramp entries with a fraction for the dithering. The gradient alone gains
      // 18 entries by row 170, and the halo comes in 64ths of an entry, so it is divided down
      // before the two are added.
      const double level = y * 18.0 / 170.0 + halo / 64.0;
      Plot(p, x, y, DitheredEntry(kSky, kSkyCount, level, x, y));
    }
  }
  // The fixed seed puts the stars in the same places on every run.
  Dice dice(0x1994u);
  // The test admits the ten darkest sky entries, 16 to 25. The gradient passes level 10 near row
  // 94, so the stars stop about there, well above the limit of 150, and they also keep out of the
  // bright part of the halo.
  AddStars(p, dice, 120, 0, 0, kWidth - 1, 150, kStarDim, kStarBright,
           [](std::uint8_t c) { return c >= kSky && c < kSky + 10; });
  // Painted after the stars, so the disc covers any that landed within it.
  PaintMoon(p, kMoonX, kMoonY, kMoonRadius, kMoon, kMoonCount);
}

// Draws a shape from text, one string per pixel row from the top down. A '#' is plotted and other
// characters leave the picture as it was, so the moon shows through the gaps. Rows end at their
// terminator and need not be equally long.
void Stamp(Picture& p, int x0, int y0, std::initializer_list<const char*> rows, std::uint8_t colour) {
  int y = y0;
  for (const char* row : rows) {
    for (int x = 0; row[x] != '\0'; ++x)
      if (row[x] == '#') Plot(p, x0 + x, y, colour);
    ++y;
  }
}

void PaintSleigh(Picture& p) {
  const int sx = 246, sy = 80;
  Stamp(p, sx, sy, {"...........###......",
                    "..........#####.....",
                    ".........######.###.",
                    "..#......#########..",
                    "..##################",
                    "...################.",
                    "....##############..",
                    "....#...#.....#.....",
                    ".###############....",
                    "#..................."}, kSilhouette);
  for (int k = 0; k < 3; ++k) {
    // Each step puts the next deer 16 columns further left and 5 rows higher, so the team climbs
    // away from the sleigh: the deer start at (229, 77), (213, 72) and (197, 67).
    const int rx = sx - 17 - 16 * k, ry = sy - 3 - 5 * k;
    Stamp(p, rx, ry, {"#.#..........",
                      ".##..........",
                      ".###.........",
                      "####.........",
                      "..###........",
                      "...########..",
                      "...#########.",
                      "....#######..",
                      "....#.#..#.#.",
                      "...#..#.#...#"}, kSilhouette);
    // The reins run from each deer's shoulder back to the one behind it, or to the sleigh.
    const int fromX = rx + 4, fromY = ry + 5, toX = k == 0 ? sx + 2 : rx + 20, toY = k == 0 ? sy + 3 : ry + 10;
    Mask rein;
    // The offsets 20 and 10 are the shoulder offsets 4 and 5 plus one step of 16 and 5, so the
    // reins join end to end: the second deer's rein runs from (217, 77) to (233, 82), where the
    // first deer's begins. Changing the spacing means changing these too.
    AddLine(rein, {fromX, fromY}, {toX, toY}, 1);
    PaintFlat(p, rein, kSilhouette);
  }
}

void PaintVillage(Picture& p) {
  const std::vector<int> hill = HillLine(164, 8, 4.0);
  PaintSnow(p, hill, kHeight - 1, kSnow, kSnowCount);
  const PineColours pine{kPine, kPineCount, kPineSnow, kTrunk};
  const HouseColours house{kWall, kWallShade, kRoof, kRoofEdge, kWindow, kFrame};
  struct Tree { int x, height; };
  for (const Tree t : {Tree{118, 20}, Tree{196, 26}, Tree{262, 18}, Tree{300, 40}})
    PaintPine(p, t.x, hill[t.x] + 5, t.height, pine);
  // A house has one base row but spans many columns, so it takes its height from a column beneath
  // it: 150 for the house covering 140 onwards.
  PaintHouse(p, 140, hill[150] + 4, 24, 14, house);
  PaintHouse(p, 214, hill[224] + 4, 20, 12, house);
  // These two come after the houses and so stand in front of them wherever they overlap.
  for (const Tree t : {Tree{176, 16}, Tree{246, 14}}) PaintPine(p, t.x, hill[t.x] + 6, t.height, pine);
}

// A ball of snow lit from the upper left.
void Ball(Picture& p, int cx, int cy, int r) {
  Mask ball;
  AddCircle(ball, cx, cy, r);
  PaintMask(p, ball, [&](int x, int y) {
    const double dx = (x - cx) / double(r), dy = (y - cy) / double(r);
    // The offsets are fractions of the radius, so balls of different sizes get the same shading.
    // The centre gets 0.7 * 11 = 7.7 entries up the ramp, while a point at (0.8, 0.6) towards the
    // lower right falls to 0.2 * 11 = 2.2.
    return DitheredEntry(kBody, kBodyCount, (0.7 - 0.4 * dx - 0.3 * dy) * (kBodyCount - 1), x, y);
  });
}

void PaintSnowman(Picture& p) {
  const int x = 58;
  Ball(p, x, 172, 15);
  Ball(p, x, 147, 11);
  Ball(p, x, 127, 8);
  for (int k = 0; k < 3; ++k) FillRect(p, x - 1, 141 + 6 * k, x, 142 + 6 * k, kCoal);  // buttons
  FillRect(p, x - 4, 124, x - 3, 125, kCoal);
  FillRect(p, x + 2, 124, x + 3, 125, kCoal);
  // The nose points left and tapers: the three columns nearest the face cover rows 127 and 128,
  // the outer three only row 128.
  for (int k = 0; k < 6; ++k) FillRect(p, x - k - 1, 127 + k / 3, x - k - 1, 128, kCarrot);
  for (int k = -3; k <= 3; ++k) Plot(p, x + 2 * k, 132 + (k * k) / 4, kCoal);             // smile
  // The head ends at row 135 and the middle ball begins at 136, so the scarf has to be painted
  // after both to hide the join.
  FillRect(p, x - 9, 136, x + 9, 138, kScarf);
  FillRect(p, x + 4, 139, x + 7, 147, kScarf);
  FillRect(p, x + 6, 139, x + 7, 147, kScarfDark);
  FillRect(p, x - 11, 118, x + 11, 119, kHat);
  FillRect(p, x - 7, 104, x + 7, 117, kHat);
  FillRect(p, x - 7, 114, x + 7, 116, kHatBand);
  // Stick arms, one raised to wave.
  for (int k = 0; k < 16; ++k) Plot(p, x + 10 + k, 146 - k, kTrunk);
  // A twig that forks from the raised arm: it starts at (80, 134), the point the arm reaches at k
  // = 12, and rises more gently.
  for (int k = 0; k < 4; ++k) Plot(p, x + 22 + k, 134 - k / 2, kTrunk);
  for (int k = 0; k < 15; ++k) Plot(p, x - 10 - k, 148 + k / 3, kTrunk);
}

void PaintWords(Picture& p) {
  Mask title, hint;
  AddTextCentred(title, "SEE YOU IN 1994", kWidth / 2, 10, 3);
  // The values are positional and must follow BevelStyle's field order. Rows 10 to 30 are the
  // text's own height, seven glyph rows at scale 3 from row 10, so they must move with the text.
  PaintBevelled(p, title, {kIce, kIceCount, 10, 30, 1, kIceLight, kIceDark, kOutline, kShadow, 2});
  AddTextCentred(hint, "PRESS ANY KEY", 214, 186, 1);
  PaintFlat(p, hint, kHint);
}

}  // namespace

Picture DrawGreetingSecond() {
  // A new Picture starts with zeroed pixels and hasPalette set, so this one keeps the palette
  // filled in next.
  Picture p;
  SetUpPalette(p);
  PaintSkyAndMoon(p);
  PaintSleigh(p);
  PaintVillage(p);
  PaintSnowman(p);
  PaintWords(p);
  return p;
}
