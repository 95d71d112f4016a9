// "DATA2": "PRESENTS" and "A CHRISTMAS INTRO" in colours 1 to 7 from left to right for the
// second ramp reveal, beside a Christmas tree drawn in colours 8 and up: black while the
// lettering is revealed, it is the one thing left standing in white after the final flash.
#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/art/shapes.h"
#include "makedata/art/sweep_bands.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

constexpr std::uint8_t kTree = 8, kStar = 9, kTrunk = 10, kBauble = 11;
constexpr int kTreeX = 66;

void SetPreviewPalette(Picture& p) {
  for (int band = 1; band <= 7; ++band) SetEntry(p, band, {27 + 6 * band, 27 + 6 * band, 27 + 6 * band});
  SetEntry(p, kTree, {6, 26, 10});
  SetEntry(p, kStar, {63, 56, 20});
  SetEntry(p, kTrunk, {22, 12, 4});
  SetEntry(p, kBauble, {56, 10, 10});
}

void AddLineOfText(Mask& mask, const char* text, int centreX, int y, int scale, int& left, int& right) {
  AddTextCentred(mask, text, centreX, y, scale);
  const int width = TextWidth(text, scale);
  left = centreX - width / 2;
  right = left + width - 1;
}

void PaintTree(Picture& p) {
  Mask tree;
  // Four tiers, each a triangle wider than the one above, overlapping.
  constexpr int tiers[4][3] = {{34, 62, 18}, {52, 94, 28}, {76, 128, 38}, {104, 166, 48}};
  for (const auto& t : tiers) AddTriangle(tree, {kTreeX, t[0]}, {kTreeX - t[2], t[1]}, {kTreeX + t[2], t[1]});
  PaintMask(p, tree, [](int, int) { return kTree; });
  Mask trunk;
  AddRect(trunk, kTreeX - 6, 166, kTreeX + 6, 184);
  PaintMask(p, trunk, [](int, int) { return kTrunk; });
  // The star: two triangles, one upside down.
  Mask star;
  AddTriangle(star, {kTreeX, 14}, {kTreeX - 12, 36}, {kTreeX + 12, 36});
  AddTriangle(star, {kTreeX, 42}, {kTreeX - 12, 21}, {kTreeX + 12, 21});
  PaintMask(p, star, [](int, int) { return kStar; });
  constexpr int balls[][2] = {{56, 86}, {78, 110}, {48, 122}, {70, 150}, {96, 156}, {36, 158}};
  for (const auto& b : balls) {
    Mask ball;
    AddCircle(ball, b[0], b[1], 3);
    PaintMask(p, ball, [](int, int) { return kBauble; });
  }
}

}  // namespace

Picture DrawOpeningPresents() {
  Picture p;
  p.hasPalette = false;
  SetPreviewPalette(p);
  PaintTree(p);
  constexpr int kTextCentre = 214;
  int left = 0, right = 0;
  Mask presents;
  AddLineOfText(presents, "PRESENTS", kTextCentre, 64, 4, left, right);
  PaintSweepBands(p, presents, left, right, 16);
  Mask subtitle;
  AddLineOfText(subtitle, "A CHRISTMAS", kTextCentre, 108, 2, left, right);
  AddLineOfText(subtitle, "INTRO", kTextCentre, 126, 2, left, right);
  // The subtitle takes the same sweep as the line above it, across the same columns.
  const int width = TextWidth("PRESENTS", 4);
  PaintSweepBands(p, subtitle, kTextCentre - width / 2, kTextCentre - width / 2 + width - 1, 16);
  return p;
}
