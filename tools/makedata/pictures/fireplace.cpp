// "ZEVIZ3.Dat" / "ZEVIZ3.Pal": the ten-second still. A room on Christmas Eve: a fire in a brick
// fireplace with stockings on the mantel, a decorated tree with presents beneath it, all lit
// warmly from the fire. Wall and floor ramps run from shadow into firelight, so the fire's
// glow is simply a higher level of the same ramp.
#include <algorithm>

#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_scenery.h"
#include "makedata/art/glow.h"
#include "makedata/art/presents.h"
#include "makedata/art/shapes.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

// The painters below recognise wall and tree by entry number, so the wall's 24 entries and the
// pine's 10 must stay in one run each and be shared with nothing else.
constexpr int kWall = 1, kWallCount = 24;       // wallpaper, shadow to firelit
constexpr int kFloor = 25, kFloorCount = 16;    // boards
constexpr int kBrick = 41, kBrickCount = 10;
constexpr std::uint8_t kMortar = 51, kHearthDark = 52, kMantel = 53, kMantelLight = 54, kMantelDark = 55;
constexpr int kFire = 56, kFireCount = 16;      // deep red to white-yellow
constexpr std::uint8_t kLog = 72, kLogLight = 73;
constexpr int kPine = 80, kPineCount = 10;
constexpr std::uint8_t kTrunk = 90, kTinsel = 91, kStar = 92, kLight = 93, kLightBlue = 94;
constexpr int kRedBall = 100, kGoldBall = 106, kBlueBall = 112, kBallCount = 6;
constexpr std::uint8_t kShine = 118;
constexpr int kPaperRed = 120, kPaperGreen = 128, kPaperBlue = 136, kPaperGold = 144, kPaperCount = 8;
constexpr std::uint8_t kRibbonGold = 152, kRibbonGoldLight = 153, kRibbonRed = 154, kRibbonRedLight = 155;
constexpr std::uint8_t kStockingRed = 160, kStockingDark = 161, kCuff = 162, kCandle = 163, kFlame = 164;
constexpr std::uint8_t kWindowNight = 170, kWindowFrame = 171, kWindowSnow = 172, kStarDim = 173;

constexpr int kFireX = 84, kFireY = 150;         // the heart of the fire
// The last wall row is 167. The fireplace and the tree reach down to row 172, so they stand on the
// boards and not on the wall's edge.
constexpr int kFloorTop = 168;
constexpr int kTreeX = 240;

void SetUpPalette(Picture& p) {
  Ramp(p, kWall, kWall + 11, {6, 2, 4}, {26, 8, 10});
  // The ramp has two slopes: entries 1 to 12 climb slowly through the shadows, 13 to 24 turn
  // quickly to warm orange, where the firelight falls.
  Ramp(p, kWall + 12, kWall + kWallCount - 1, {28, 9, 10}, {54, 28, 16});
  Ramp(p, kFloor, kFloor + kFloorCount - 1, {6, 3, 1}, {44, 26, 12});
  Ramp(p, kBrick, kBrick + kBrickCount - 1, {16, 6, 4}, {48, 22, 12});
  SetEntry(p, kMortar, {20, 16, 14});
  SetEntry(p, kHearthDark, {3, 1, 1});
  SetEntry(p, kMantel, {30, 16, 6});
  SetEntry(p, kMantelLight, {46, 28, 12});
  SetEntry(p, kMantelDark, {14, 7, 2});
  Ramp(p, kFire, kFire + 7, {24, 2, 0}, {63, 30, 0});
  Ramp(p, kFire + 8, kFire + kFireCount - 1, {63, 36, 2}, {63, 62, 40});
  SetEntry(p, kLog, {16, 8, 3});
  SetEntry(p, kLogLight, {40, 16, 4});
  Ramp(p, kPine, kPine + kPineCount - 1, {0, 8, 4}, {14, 40, 14});
  SetEntry(p, kTrunk, {18, 9, 3});
  SetEntry(p, kTinsel, {60, 56, 36});
  SetEntry(p, kStar, {63, 58, 16});
  SetEntry(p, kLight, {63, 60, 30});
  SetEntry(p, kLightBlue, {36, 50, 63});
  Ramp(p, kRedBall, kRedBall + kBallCount - 1, {20, 0, 2}, {63, 24, 20});
  Ramp(p, kGoldBall, kGoldBall + kBallCount - 1, {24, 14, 0}, {63, 54, 20});
  Ramp(p, kBlueBall, kBlueBall + kBallCount - 1, {2, 4, 22}, {30, 40, 63});
  SetEntry(p, kShine, {63, 63, 63});
  Ramp(p, kPaperRed, kPaperRed + kPaperCount - 1, {24, 2, 4}, {60, 14, 12});
  Ramp(p, kPaperGreen, kPaperGreen + kPaperCount - 1, {2, 14, 6}, {16, 48, 20});
  Ramp(p, kPaperBlue, kPaperBlue + kPaperCount - 1, {4, 6, 24}, {24, 34, 60});
  Ramp(p, kPaperGold, kPaperGold + kPaperCount - 1, {30, 20, 4}, {62, 52, 24});
  SetEntry(p, kRibbonGold, {52, 40, 8});
  SetEntry(p, kRibbonGoldLight, {63, 60, 32});
  SetEntry(p, kRibbonRed, {48, 4, 6});
  SetEntry(p, kRibbonRedLight, {63, 30, 30});
  SetEntry(p, kStockingRed, {50, 6, 6});
  SetEntry(p, kStockingDark, {28, 2, 3});
  SetEntry(p, kCuff, {60, 60, 58});
  SetEntry(p, kCandle, {58, 54, 44});
  SetEntry(p, kFlame, {63, 52, 18});
  SetEntry(p, kWindowNight, {2, 3, 14});
  SetEntry(p, kWindowFrame, {36, 22, 10});
  SetEntry(p, kWindowSnow, {50, 54, 62});
  SetEntry(p, kStarDim, {40, 42, 54});
}

// Firelight: how much brighter than its shadow level a surface at (x, y) is.
int Firelight(int x, int y, int count, int reach) {
  // Height counts one and a half times, so 40 rows above the fire weigh as much as 60 columns
  // beside it and the glow spreads wider than it is tall.
  return GlowSixtyFourths(x - kFireX, (y - kFireY) * 3 / 2, reach, count);
}

void PaintRoom(Picture& p) {
  for (int y = 0; y < kFloorTop; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Striped paper: every eighth column a little darker, the top of the wall in shadow.
      const int base = 6 * 64 + y * 4 * 64 / kFloorTop - ((x % 8) == 0 ? 96 : 0);
      // Levels are in 64ths of a ramp step. At row 84 the base is 384 + 128 = 512, step 8, and a
      // dark stripe takes off 96, a step and a half, before the firelight is added.
      const int level = base + Firelight(x, y, kWallCount - 6, 210);
      Plot(p, x, y, DitherSixtyFourths(kWall, kWallCount, level, x, y));
    }
  for (int y = kFloorTop; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Boards running into the room; the gaps between them darker.
      const int board = (x + (y - kFloorTop) * (x - 160) / 60) / 24;
      // The shift grows with the distance from column 160 and with depth, so the boards fan out
      // towards the viewer: ten rows down, column 220 counts as 230. Left of the centre the sum
      // can be negative, but testing the remainder for zero still finds the gaps.
      const bool gap = ((x + (y - kFloorTop) * (x - 160) / 60) % 24) == 0;
      // Three steps at the wall, rising by about three more towards the front. Neighbouring boards
      // differ by 24 or 48 so they can be told apart, and a gap is two full steps darker.
      const int base = 3 * 64 + (y - kFloorTop) * 3 * 64 / 32 + (board % 3) * 24 - (gap ? 128 : 0);
      const int level = base + Firelight(x, y, kFloorCount - 4, 190);
      Plot(p, x, y, DitherSixtyFourths(kFloor, kFloorCount, level, x, y));
    }
}

void PaintWindow(Picture& p) {
  constexpr int x0 = 150, y0 = 26, x1 = 190, y1 = 80;
  FillRect(p, x0 - 3, y0 - 3, x1 + 3, y1 + 3, kWindowFrame);
  FillRect(p, x0, y0, x1, y1, kWindowNight);
  // The fixed seed gives the same stars on each run.
  Dice dice(2412);
  for (int i = 0; i < 30; ++i) Plot(p, x0 + dice.Below(x1 - x0 + 1), y0 + dice.Below(30), kStarDim);
  // The snow's upper edge is uneven: the remainder divided by 3 gives 0 to 2, so it starts in row
  // 72 at column 150 and in row 74 at column 151.
  for (int x = x0; x <= x1; ++x)
    for (int y = y1 - 8 + ((x * 5) % 7) / 3; y <= y1; ++y) Plot(p, x, y, kWindowSnow);
  // The cross bars come last, so they cover any stars and snow behind them.
  FillRect(p, (x0 + x1) / 2 - 1, y0, (x0 + x1) / 2 + 1, y1, kWindowFrame);
  FillRect(p, x0, (y0 + y1) / 2 - 1, x1, (y0 + y1) / 2, kWindowFrame);
}

void PaintFireplace(Picture& p) {
  constexpr int left = 24, right = 144, top = 84, bottom = kFloorTop + 4;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const int row = (y - top) / 6;
      // Each course is six rows, the sixth being mortar. Upright joints repeat every 14 columns
      // and odd courses are shifted by half a brick: the first joint is at column 37 in course 0
      // and at column 30 in course 1.
      const bool mortar = (y - top) % 6 == 5 || ((x - left + (row % 2) * 7) % 14) == 13;
      if (mortar) {
        Plot(p, x, y, kMortar);
        continue;
      }
      // The remainder adds 0 to 128, up to two steps of grain that varies from pixel to pixel, so
      // the bricks don't look flat.
      const int level = 2 * 64 + ((x * 13 + row * 29) % 5) * 32 + Firelight(x, y, kBrickCount - 3, 150);
      Plot(p, x, y, DitherSixtyFourths(kBrick, kBrickCount, level, x, y));
    }
  // The opening, an arch over the hearth.
  Mask opening;
  AddRect(opening, 50, 124, 118, bottom);
  // The ellipse is as wide as the rectangle, columns 50 to 118, and centred on its top edge, so
  // its upper half makes the arch without a step at the sides.
  AddEllipse(opening, 84, 124, 34, 16);
  PaintMask(p, opening, [](int, int) { return kHearthDark; });
  // The mantel shelf.
  FillRect(p, left - 8, top - 8, right + 8, top - 1, kMantel);
  FillRect(p, left - 8, top - 8, right + 8, top - 7, kMantelLight);
  FillRect(p, left - 8, top - 1, right + 8, top, kMantelDark);
}

void PaintFire(Picture& p) {
  // Logs first, then flames licking up from them.
  Mask logs;
  AddLine(logs, {60, 164}, {108, 158}, 6);
  AddLine(logs, {64, 158}, {104, 166}, 6);
  PaintMask(p, logs, [](int x, int y) { return ((x + y) % 5 == 0) ? kLogLight : kLog; });
  for (int y = 112; y < 162; ++y)
    for (int x = 54; x <= 114; ++x) {
      // Tongues: the flame's height at each column rises and falls with a few interleaved waves.
      const int wave = ((x * 7) % 23) + ((x * 13) % 17) + ((x * 3) % 11);
      const int height = 14 + wave;                 // 14..62 above the logs
      const int above = 162 - y;
      const int centre = std::abs(x - kFireX);
      // Flames lose three rows for every four columns away from the heart, which gives the fire
      // its peak in the middle.
      const int reach = height - centre * 3 / 4;
      if (above > reach) continue;
      // Heat falls from the top step at the logs towards the tip. In column 84 the wave is 27, so
      // height and reach are 41: one row up the heat is 939, at the tip 86. The extra 4 keeps that
      // middle tip just above the cut-off below. Each column sideways costs another 20.
      const int heat = (kFireCount - 1) * 64 - above * (kFireCount - 1) * 64 / std::max(1, reach + 4) -
                       centre * 20;
      // Less than one step of heat is not drawn, so the dark hearth shows through at the ragged
      // edges.
      if (heat < 64) continue;
      Plot(p, x, y, DitherSixtyFourths(kFire, kFireCount, heat, x, y));
    }
}

void PaintStocking(Picture& p, int x, int top) {
  FillRect(p, x, top, x + 9, top + 5, kCuff);
  Mask leg;
  AddRect(leg, x + 1, top + 6, x + 8, top + 22);
  AddEllipse(leg, x + 11, top + 24, 8, 5);
  // Slanting stripes three pixels wide. Measuring from the stocking's own left edge gives all
  // three the same pattern.
  PaintMask(p, leg, [x](int px, int py) { return (px - x + py) % 6 < 3 ? kStockingRed : kStockingDark; });
}

void PaintMantelThings(Picture& p) {
  for (const int x : {36, 80, 120}) PaintStocking(p, x, 86);
  for (const int x : {30, 136}) {
    FillRect(p, x, 62, x + 3, 75, kCandle);
    // The filter lets the glow touch only wallpaper, so the candle keeps its colour. The flame is
    // painted afterwards, on top.
    PaintGlow(p, x + 1, 58, 10, kWall, kWallCount, [](std::uint8_t c) { return c >= kWall && c < kWall + kWallCount; });
    FillRect(p, x + 1, 57, x + 2, 60, kFlame);
  }
}

void PaintTree(Picture& p) {
  const PineColours pine{kPine, kPineCount, kTinsel, kTrunk};
  PaintPine(p, kTreeX, 172, 150, pine);
  Dice dice(1224);
  for (int i = 0; i < 26; ++i) {
    const int y = 50 + dice.Below(108);
    // Half the tree's width at this row: 8 at row 50, 50 at row 157. Baubles are drawn from a span
    // four pixels inside each edge.
    const int half = (y - 30) * 52 / 130;
    const int x = kTreeX - half + 4 + dice.Below(std::max(1, 2 * half - 8));
    // Accepts a bauble only where its centre falls on pine needles, so tinsel, trunk and earlier
    // baubles are spared. Fewer than 26 may appear. A rejected one has already used its two
    // throws, and the colour follows the loop counter, not the number placed.
    if (PixelAt(p, x, y) < kPine || PixelAt(p, x, y) >= kPine + kPineCount) continue;
    const int ramp = i % 3 == 0 ? kRedBall : i % 3 == 1 ? kGoldBall : kBlueBall;
    PaintBauble(p, x, y, 3, ramp, kBallCount, kShine);
  }
  for (int i = 0; i < 60; ++i) {
    const int y = 40 + dice.Below(124);
    const int half = (y - 30) * 52 / 130;
    const int x = kTreeX - half + dice.Below(std::max(1, 2 * half));
    const std::uint8_t c = PixelAt(p, x, y);
    // The same needle test keeps the lights off the baubles, which is why they come second.
    if (c >= kPine && c < kPine + kPineCount) Plot(p, x, y, i % 2 ? kLight : kLightBlue);
  }
  Mask star;
  AddTriangle(star, {kTreeX, 12}, {kTreeX - 9, 28}, {kTreeX + 9, 28});
  // A second triangle, upside down over the first, makes a six-pointed star.
  AddTriangle(star, {kTreeX, 33}, {kTreeX - 9, 17}, {kTreeX + 9, 17});
  PaintMask(p, star, [](int, int) { return kStar; });
  PaintGlow(p, kTreeX, 23, 18, kWall, kWallCount, [](std::uint8_t c) { return c >= kWall && c < kWall + kWallCount; });
}

void PaintPresents(Picture& p) {
  // Ribbons contrast with the paper: gold on red and blue, red on green and gold.
  const PresentColours red{kPaperRed, kPaperCount, kRibbonGold, kRibbonGoldLight};
  const PresentColours green{kPaperGreen, kPaperCount, kRibbonRed, kRibbonRedLight};
  const PresentColours blue{kPaperBlue, kPaperCount, kRibbonGold, kRibbonGoldLight};
  const PresentColours gold{kPaperGold, kPaperCount, kRibbonRed, kRibbonRedLight};
  PaintPresent(p, 190, 186, 30, 22, red);
  PaintPresent(p, 224, 190, 22, 16, gold);
  PaintPresent(p, 252, 184, 34, 26, green);
  PaintPresent(p, 288, 192, 22, 18, blue);
  PaintPresent(p, 166, 194, 18, 12, green);
}

}  // namespace

// Paints from back to front, and the order matters. The room fills the whole picture, so it goes
// first; the fire needs the dark opening behind it; the candles need finished wallpaper for their
// glow. The tree follows, so its star can light the wall, and the presents go in front of
// everything.
Picture DrawFireplace() {
  Picture p;
  SetUpPalette(p);
  PaintRoom(p);
  PaintWindow(p);
  PaintFireplace(p);
  PaintFire(p);
  PaintMantelThings(p);
  PaintTree(p);
  PaintPresents(p);
  return p;
}
