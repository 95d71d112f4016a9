/*
 * Paints the parts of a winter night scene straight into a Picture, one pixel at a time, keeping
 * nothing between calls. Later strokes cover earlier ones, so the caller works from back to front.
 * AddStars reads the picture to find open sky and therefore needs the sky painted first. HillLine
 * paints nothing: its row per column is what PaintSnow fills down from. The moon, snow and needles
 * share one scheme, a brightness level scaled to a colour ramp and dithered by DitheredEntry.
 */
#include "makedata/art/brush_scenery.h"

#include <algorithm>
#include <cmath>

namespace brush {

// Position and size are drawn from the dice before the sky test, so a rejected star uses up as
// many draws as a painted one and the picture's contents can't shift the later stars. Rejected
// stars are not retried, which makes `count` an upper limit.
void AddStars(Picture& p, Dice& dice, int count, int x0, int y0, int x1, int y1,
              std::uint8_t dim, std::uint8_t bright, const std::function<bool(std::uint8_t)>& sky) {
  for (int i = 0; i < count; ++i) {
    const int x = x0 + dice.Below(x1 - x0 + 1), y = y0 + dice.Below(y1 - y0 + 1);
    const bool big = dice.Below(9) == 0;
    if (!sky(PixelAt(p, x, y))) continue;
    Plot(p, x, y, big ? bright : dim);
    if (big) {
      const int arms[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      // Each arm is tested by itself, so a cross next to a roof or hill loses just the arms that
      // leave the sky.
      for (const auto& a : arms)
        if (sky(PixelAt(p, x + a[0], y + a[1]))) Plot(p, x + a[0], y + a[1], dim);
    }
  }
}

// Offsets are divided by the radius, which must be at least 1; in return the shading and the seas
// scale with the disc. The level is 0.75 at the centre, about 0.995 at the upper left rim and
// about 0.005 at the lower right.
void PaintMoon(Picture& p, int cx, int cy, int radius, int faceFirst, int faceCount) {
  // Seas as (x, y, radius) in units of the moon's radius.
  static constexpr double kSeas[][3] = {{-0.30, -0.20, 0.28}, {0.25, 0.10, 0.22}, {-0.05, 0.40, 0.18}, {0.35, -0.40, 0.12}};
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      const double dx = (x - cx) / double(radius), dy = (y - cy) / double(radius);
      const double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) continue;
      // Light from the upper left falls off towards the lower right rim.
      double level = 0.75 - 0.35 * (dx + dy) - 0.25 * d2;
      // The four discs don't overlap, so a pixel is darkened once at most.
      for (const auto& s : kSeas) {
        const double sx = dx - s[0], sy = dy - s[1];
        if (sx * sx + sy * sy < s[2] * s[2]) level -= 0.18;
      }
      Plot(p, x, y, DitheredEntry(faceFirst, faceCount, std::clamp(level, 0.0, 1.0) * (faceCount - 1), x, y));
    }
  }
}

// The sine weights add up to 1, which keeps the line within `amplitude` rows of baseY. The second
// wave takes twice the phase, so another phase changes the shape of the hills as well as their
// position.
std::vector<int> HillLine(int baseY, int amplitude, double phase) {
  std::vector<int> line(kWidth);
  for (int x = 0; x < kWidth; ++x) {
    const double t = x / double(kWidth) * 6.2832;
    const double h = 0.6 * std::sin(1.3 * t + phase) + 0.3 * std::sin(2.9 * t + 2.0 * phase) + 0.1 * std::sin(7.0 * t + phase);
    // Rows count downwards, so height is subtracted: h 0.5 with amplitude 12 and baseY 150 gives
    // row 144.
    line[x] = baseY - static_cast<int>(std::lround(h * amplitude));
  }
  return line;
}

// `hill` needs an entry for each of the kWidth columns. A column whose hill line lies below
// `bottom` stays unpainted.
void PaintSnow(Picture& p, const std::vector<int>& hill, int bottom, int first, int count) {
  for (int x = 0; x < kWidth; ++x) {
    const int left = hill[std::max(0, x - 2)], right = hill[std::min(kWidth - 1, x + 2)];
    // Row numbers shrink as ground rises: 150 on the left and 146 on the right give -1, which
    // lifts the level by 0.25.
    const double slope = (right - left) / 4.0;  // ground rising to the right faces the light
    for (int y = hill[x]; y <= bottom; ++y) {
      // On flat ground the level falls from 1.0 at the crest to 0.40 fourteen rows down and stays
      // there.
      const double depth = (y - hill[x]) / 14.0;
      double level = 0.85 - 0.45 * std::min(depth, 1.0) - 0.25 * slope;
      if (y == hill[x]) level += 0.15;  // the crest catches the moonlight
      Plot(p, x, y, DitheredEntry(first, count, std::clamp(level, 0.0, 1.0) * (count - 1), x, y));
    }
  }
}

// The trunk goes first and the tiers follow from top to bottom, each covering the lower part of
// the one above. With height 32 the trunk takes 4 rows and the crown 28; the first tier spans
// baseY-32 to baseY-18, and the second already starts at baseY-27.
void PaintPine(Picture& p, int x, int baseY, int height, const PineColours& c) {
  const int trunk = std::max(2, height / 8);
  for (int y = baseY - trunk; y <= baseY; ++y)
    for (int dx = -std::max(1, height / 16); dx <= std::max(1, height / 16); ++dx) Plot(p, x + dx, y, c.trunk);
  const int tiers = height >= 24 ? 4 : 3;
  const int crown = height - trunk;
  for (int t = 0; t < tiers; ++t) {
    // Tiers overlap and widen downwards; each is a triangle with a ragged lower edge.
    const int top = baseY - trunk - crown + t * crown / (tiers + 1);
    const int bottomY = baseY - trunk - (tiers - 1 - t) * crown / (tiers + 2);
    const int halfWidth = crown * (3 + t) / (4 * tiers) + 1;
    for (int y = top; y <= bottomY; ++y) {
      // Adding 1 to both parts gives the top row some width and makes the hem exactly 1.0, the
      // full half width.
      const double f = (y - top + 1.0) / (bottomY - top + 1.0);
      const int half = static_cast<int>(halfWidth * f + 0.5);
      for (int dx = -half; dx <= half; ++dx) {
        if (y == bottomY && ((x + dx) & 1)) continue;  // ragged hem
        const double side = dx / double(half + 1);     // -1 left (lit) .. 1 right
        const double level = (1.0 - f * 0.4) * (0.5 - 0.5 * side) * (c.greenCount - 1);
        std::uint8_t colour = DitheredEntry(c.greenFirst, c.greenCount, level, x + dx, y);
        // Snow lies on the upper edge of each tier and on the tips.
        const bool edge = dx == -half || dx == half || y == top;
        // Two of every three pixels on the left edge and the left half of the top row turn white;
        // the next rule whitens both tips just above the hem.
        if (edge && dx <= 0 && ((x + dx + y) % 3 != 0)) colour = c.snow;
        if (y == bottomY - 1 && std::abs(dx) >= half - 1) colour = c.snow;
        Plot(p, x + dx, y, colour);
      }
    }
  }
}

// `height` covers the walls alone; the roof adds another width / 2 rows above them.
void PaintHouse(Picture& p, int x, int baseY, int width, int height, const HouseColours& c) {
  const int wallTop = baseY - height + 1;
  for (int y = wallTop; y <= baseY; ++y)
    for (int dx = 0; dx < width; ++dx) Plot(p, x + dx, y, dx >= width * 3 / 4 ? c.wallShade : c.wall);
  // Roof: a snowy gable overhanging the walls by two pixels.
  const int roofHeight = width / 2;
  // The inset grows so that both slopes meet near the middle: at width 20 the lowest row is 24
  // pixels wide and the tenth and last is 4.
  for (int r = 0; r < roofHeight; ++r) {
    const int y = wallTop - 1 - r;
    const int inset = r * (width + 4) / (2 * roofHeight);
    for (int dx = -2 + inset; dx < width + 2 - inset; ++dx)
      Plot(p, x + dx, y, (r == 0 || dx == -2 + inset || dx == width + 1 - inset) ? c.roofEdge : c.roof);
  }
  // Windows: two lit panes with a cross frame, and a door on the shaded side.
  const int win = std::max(3, width / 5);
  for (int w = 0; w < 2; ++w) {
    const int wx = x + 2 + w * (win + 3), wy = wallTop + 3;
    // A window that would reach the shaded quarter is dropped: at width 12 the second would end at
    // column 11, past the limit of 9, while at width 20 both fit.
    if (wx + win > x + width * 3 / 4) break;
    for (int yy = 0; yy < win; ++yy)
      for (int xx = 0; xx < win; ++xx)
        Plot(p, wx + xx, wy + yy, (xx == win / 2 || yy == win / 2) ? c.windowFrame : c.window);
  }
  // The door is three rows taller than a window and leaves two columns of wall to its right.
  for (int yy = baseY - win - 2; yy <= baseY; ++yy)
    for (int xx = 0; xx < 3; ++xx) Plot(p, x + width - 5 + xx, yy, c.windowFrame);
}

}  // namespace brush
