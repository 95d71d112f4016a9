// "DATA1": the group's name, lit by the opening's ramp reveal. The letters run through colours
// 1 to 7 from left to right, so lighting 1 -> 7 one after another sweeps light across them;
// every fourth row is a slit in colour 8, which stays black, for the striped look of the time.
#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/art/shapes.h"
#include "makedata/art/sweep_bands.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

constexpr int kScale = 12;
constexpr int kTop = 52;
constexpr std::uint8_t kSlit = 8, kRim = 9, kSparkle = 10;

// The file carries no palette (the scene drives the colours); this one is for looking at it:
// the bands as the reveal leaves them halfway, the details dimly.
void SetPreviewPalette(Picture& p) {
  for (int band = 1; band <= 7; ++band) SetEntry(p, band, {27 + 6 * band, 27 + 6 * band, 27 + 6 * band});
  SetEntry(p, kSlit, {4, 4, 6});
  SetEntry(p, kRim, {10, 10, 14});
  SetEntry(p, kSparkle, {20, 20, 28});
}

}  // namespace

Picture DrawOpeningLogo() {
  Picture p;
  p.hasPalette = false;
  SetPreviewPalette(p);
  Mask letters;
  AddTextCentred(letters, "OLVI", kWidth / 2, kTop, kScale);
  const int width = TextWidth("OLVI", kScale);
  const int left = kWidth / 2 - width / 2, right = left + width - 1;
  // A rim in colour 9 keeps the letters apart from anything drawn later around them.
  BevelStyle rim;
  rim.outline = kRim;
  PaintBevelled(p, letters, rim);
  PaintSweepBands(p, letters, left, right, 24);
  for (int y = kTop; y < kTop + 7 * kScale; ++y)
    if ((y - kTop) % 4 == 3)
      for (int x = left; x <= right; ++x)
        if (letters.At(x, y)) Plot(p, x, y, kSlit);
  // A few sparkles around the name, in a colour that only the final flash would show.
  Dice dice(1993);
  for (int i = 0; i < 24; ++i) {
    const int x = 8 + dice.Below(304), y = 8 + dice.Below(184);
    if (y > kTop - 6 && y < kTop + 7 * kScale + 6) continue;
    Plot(p, x, y, kSparkle);
  }
  return p;
}
