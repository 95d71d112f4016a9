// The secret part's second picture: a candy-cane spiral painted in the bands 16..48 that the
// scene cycles, so the stripes wind inwards and back out; over it a wish in colour 1, which
// the scene blacks out, so it stands as black glass in a golden rim.
#include <algorithm>
#include <cmath>

#include "makedata/art/brush_canvas.h"
#include "makedata/art/brush_letters.h"
#include "makedata/pictures/pictures.h"

namespace {

using namespace brush;

constexpr std::uint8_t kGlass = 1, kWipe = 15;
constexpr int kFirstBand = 16, kBandCount = 33;
// The cycling shows entries 33..95 of this palette in the bands, so the stripe pattern runs
// on past the bands themselves, one period every 33 entries.
constexpr int kPatternLast = 95;
constexpr std::uint8_t kRim = 100, kRimLight = 101, kRimDark = 102;

constexpr double kPi = 3.14159265358979323846;

Rgb Mix(Rgb a, Rgb b, double t) {
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void SetUpPalette(Picture& p) {
  SetEntry(p, kGlass, {0, 0, 0});
  SetEntry(p, kWipe, {4, 26, 10});
  // Three stripes to a period, red, green and gold, each fading to white at its edges.
  static constexpr Rgb kStripes[] = {{60, 4, 8}, {6, 44, 14}, {63, 46, 6}};
  const Rgb white{62, 62, 60};
  for (int e = kFirstBand; e <= kPatternLast; ++e) {
    const double t = ((e - kFirstBand) % kBandCount) * 3.0 / kBandCount;
    const int stripe = static_cast<int>(t);
    SetEntry(p, e, Mix(white, kStripes[stripe], std::sin(kPi * (t - stripe))));
  }
  SetEntry(p, kRim, {56, 42, 10});
  SetEntry(p, kRimLight, {63, 60, 36});
  SetEntry(p, kRimDark, {30, 18, 2});
}

void PaintSpiral(Picture& p) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - 159.5, dy = (y - 99.5) * 1.2;
      const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      // One turn adds a whole period of bands, so the arms meet without a seam.
      const double v = r / 3.0 + a / (2 * kPi) * kBandCount;
      const int band = ((static_cast<int>(std::floor(v)) % kBandCount) + kBandCount) % kBandCount;
      Plot(p, x, y, static_cast<std::uint8_t>(kFirstBand + band));
    }
  }
}

void PaintWish(Picture& p) {
  Mask wish;
  AddTextCentred(wish, "NICE", kWidth / 2, 48, 7);
  AddTextCentred(wish, "TRIP!", kWidth / 2, 108, 7);
  // A rim three pixels wide, lit from the upper left, around letters of colour 1.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (wish.At(x, y)) continue;
      int nearest = 99;
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
          if (wish.At(x + dx, y + dy)) nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
      if (nearest > 3) continue;
      const bool upperLeft = wish.At(x + 1, y + 1) || wish.At(x + 2, y + 2);
      const bool lowerRight = wish.At(x - 1, y - 1) || wish.At(x - 2, y - 2);
      Plot(p, x, y, nearest == 3 ? kRimDark : upperLeft && !lowerRight ? kRimLight : lowerRight && !upperLeft ? kRimDark : kRim);
    }
  }
  PaintFlat(p, wish, kGlass);
}

}  // namespace

Picture DrawSecretSecond() {
  Picture p;
  SetUpPalette(p);
  PaintSpiral(p);
  PaintWish(p);
  return p;
}
