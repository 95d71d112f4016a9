/*
 * Draws titles in two stages: text is first added to a coverage mask, then the mask is painted
 * into a picture. AddText looks up each character in a 5 x 7 alphabet and AddGlyph scales it up
 * with smoothed corners. PaintBevelled then derives outline, shadow, lit and shaded edges and a
 * dithered face from the mask alone. Overlapping or neighbouring letters must therefore be in the
 * same mask before painting, or each would get its own edges.
 */
#include "makedata/art/brush_letters.h"

#include <array>
#include <cctype>

namespace brush {
namespace {

struct Glyph {
  char ch;
  // Top row first, five characters each; '#' is a filled cell.
  std::array<const char*, 7> rows;
};

// Our own alphabet: rounded capitals for titles, drawn on a 5 x 7 grid.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {',', {".....", ".....", ".....", ".....", ".....", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {':', {".....", "..#..", ".....", ".....", ".....", "..#..", "....."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
};

const Glyph* Find(char ch) {
  // The cast matters: toupper is undefined for a negative char. Lower-case text comes out as
  // capitals.
  ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const Glyph& g : kGlyphs)
    if (g.ch == ch) return &g;
  return nullptr;  // a space, or anything the alphabet lacks, leaves a gap
}

// Cells outside the grid count as empty, so AddGlyph can ask for neighbours beyond the glyph's
// edge.
bool Cell(const Glyph& g, int cx, int cy) {
  return cx >= 0 && cy >= 0 && cx < 5 && cy < 7 && g.rows[cy][cx] == '#';
}

// One scaled glyph. Each cell corner is cut where the cell juts out, and filled where two
// cells meet at an inner corner, so diagonals and bowls come out smooth instead of stepped.
void AddGlyph(Mask& mask, const Glyph& g, int x0, int y0, int scale) {
  for (int py = 0; py < 7 * scale; ++py) {
    for (int px = 0; px < 5 * scale; ++px) {
      const int cx = px / scale, cy = py / scale;
      // Position inside the cell, doubled so its centre is an integer line.
      const int u = 2 * (px % scale) + 1, v = 2 * (py % scale) + 1;
      // With scale 4, u runs 1, 3, 5, 7: the first two are nearer the left neighbour, the last two
      // the right one. v does the same for up and down.
      const int sx = u < scale ? -1 : 1, sy = v < scale ? -1 : 1;  // the corner we are near
      // Doubled distance to the nearer cell border on each axis: 1, 3, 3, 1 at scale 4.
      const int du = sx < 0 ? u : 2 * scale - u, dv = sy < 0 ? v : 2 * scale - v;
      // A small triangle in each corner. At scale 4 that is one pixel (1 + 1 < 4, but 1 + 3 is
      // not); at scales 1 and 2 no pixel qualifies, so small text stays square.
      const bool nearCorner = du + dv < scale;
      const bool side = Cell(g, cx + sx, cy), vert = Cell(g, cx, cy + sy), diag = Cell(g, cx + sx, cy + sy);
      bool on = Cell(g, cx, cy);
      // The diagonal neighbour counts too: cutting the corner where two cells touch only there
      // would break a diagonal stroke apart.
      if (on && nearCorner && !side && !vert && !diag) on = false;
      if (!on && nearCorner && side && vert) on = true;
      if (on) mask.Set(x0 + px, y0 + py);
    }
  }
}

}  // namespace

int TextWidth(std::string_view text, int scale) {
  if (text.empty()) return 0;
  // Six cells a character, less the gap after the last one: "AB" at scale 2 is 24 - 2 = 22 pixels.
  return static_cast<int>(text.size()) * 6 * scale - scale;
}

void AddText(Mask& mask, std::string_view text, int x, int y, int scale) {
  for (char ch : text) {
    if (const Glyph* g = Find(ch)) AddGlyph(mask, *g, x, y, scale);
    // Advances even when no glyph was found, which keeps the text in step with TextWidth.
    x += 6 * scale;
  }
}

void AddTextCentred(Mask& mask, std::string_view text, int centreX, int y, int scale) {
  AddText(mask, text, centreX - TextWidth(text, scale) / 2, y, scale);
}

// The first pass paints only around the letters, the second only on them, so neither overwrites
// the other. A negative outline or shadow colour turns that part off.
void PaintBevelled(Picture& p, const Mask& mask, const BevelStyle& s) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (mask.At(x, y)) continue;
      if (s.outline >= 0) {
        // Any of the eight neighbours in the mask makes this an outline pixel. The outline takes
        // precedence over the shadow, hence the continue.
        bool rim = false;
        for (int dy = -1; dy <= 1 && !rim; ++dy)
          for (int dx = -1; dx <= 1 && !rim; ++dx) rim = mask.At(x + dx, y + dy);
        if (rim) {
          Plot(p, x, y, static_cast<std::uint8_t>(s.outline));
          continue;
        }
      }
      if (s.shadow >= 0) {
        const int o = s.shadowOffset;
        // Besides the mask moved by the offset, two copies one pixel short of it, one in x and one
        // in y, widen the shadow towards the letter.
        if (mask.At(x - o, y - o) || mask.At(x - o + 1, y - o) || mask.At(x - o, y - o + 1))
          Plot(p, x, y, static_cast<std::uint8_t>(s.shadow));
      }
    }
  }
  // Keeps the division below valid when top and bottom coincide or are reversed.
  const int span = s.bottom > s.top ? s.bottom - s.top : 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!mask.At(x, y)) continue;
      // bevel + 1 stands for no edge found within reach.
      int lit = s.bevel + 1, shade = s.bevel + 1;
      for (int k = 1; k <= s.bevel; ++k) {
        // Looks up and up-left for the nearest pixel outside the mask; the first hit sticks.
        // Off-screen counts as outside, so a letter cut by the screen's top gets a lit edge there.
        if (lit > s.bevel && (!mask.At(x - k, y - k) || !mask.At(x, y - k))) lit = k;
        if (shade > s.bevel && (!mask.At(x + k, y + k) || !mask.At(x, y + k))) shade = k;
      }
      // The nearer edge wins and a tie goes to the light: a stroke one pixel high is lit, not
      // shaded.
      if (lit <= s.bevel && lit <= shade) {
        Plot(p, x, y, s.light);
      } else if (shade <= s.bevel) {
        Plot(p, x, y, s.dark);
      } else {
        // Runs from 0 at `top` to faceCount - 1 at `bottom`: with rows 50 to 90 and 9 entries, row
        // 70 gives level 4. Rows beyond either end are clamped by DitheredEntry.
        const double level = (y - s.top) * (s.faceCount - 1.0) / span;
        Plot(p, x, y, DitheredEntry(s.faceFirst, s.faceCount, level, x, y));
      }
    }
  }
}

void PaintFlat(Picture& p, const Mask& mask, std::uint8_t colour) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (mask.At(x, y)) Plot(p, x, y, colour);
}

}  // namespace brush
