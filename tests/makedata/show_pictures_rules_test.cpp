// The opening, title, snow and fireplace pictures each carry what their scene does to them;
// these checks compute those properties on the pictures makedata draws.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "makedata/pictures/pictures.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;

int At(const Picture& p, int x, int y) { return p.pixels[y * kWidth + x]; }

std::array<int, 256> CountColours(const Picture& p) {
  std::array<int, 256> counts{};
  for (const std::uint8_t c : p.pixels) ++counts[c];
  return counts;
}

struct Opening {
  const char* name;
  Picture (*draw)();
};

class OpeningPicture : public testing::TestWithParam<Opening> {};

TEST_P(OpeningPicture, ColoursOneToSevenSweepFromLeftToRight) {
  const Picture p = GetParam().draw();
  EXPECT_FALSE(p.hasPalette);
  long long sumX[8] = {}, count[8] = {};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int c = At(p, x, y);
      if (c >= 1 && c <= 7) {
        sumX[c] += x;
        ++count[c];
      }
    }
  for (int c = 1; c <= 7; ++c) ASSERT_GT(count[c], 100) << GetParam().name << " colour " << c;
  for (int c = 2; c <= 7; ++c)
    EXPECT_GT(sumX[c] * count[c - 1], sumX[c - 1] * count[c]) << GetParam().name << ": colour " << c
                                                             << " should lie right of colour " << c - 1;
}

TEST_P(OpeningPicture, BackgroundIsColourZero) {
  const auto counts = CountColours(GetParam().draw());
  EXPECT_GT(counts[0], 64000 / 2) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Logos, OpeningPicture,
                         testing::Values(Opening{"DATA1", DrawOpeningLogo}, Opening{"DATA2", DrawOpeningPresents}));

TEST(OpeningLogo, HasAFewDetailsAboveColourSeven) {
  const auto counts = CountColours(DrawOpeningLogo());
  int details = 0;
  for (int c = 8; c < 256; ++c) details += counts[c];
  EXPECT_GT(details, 0);
}

TEST(OpeningPresents, ShapeForTheFinalFlashLiesApartFromTheLettering) {
  // Pixels of colour 8 and up are what stays white after the flash: a solid shape whose
  // columns the lettering (1..7) does not share, so the flash shows it whole.
  const Picture p = DrawOpeningPresents();
  int shapeRight = -1, letteringLeft = kWidth, shapePixels = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int c = At(p, x, y);
      if (c >= 8) {
        ++shapePixels;
        shapeRight = std::max(shapeRight, x);
      } else if (c >= 1) {
        letteringLeft = std::min(letteringLeft, x);
      }
    }
  EXPECT_GT(shapePixels, 3000);
  EXPECT_LT(shapeRight, letteringLeft);
}

TEST(SnowVillage, SkyOfColourZeroLeavesRoomForEveryFlake) {
  const Picture p = DrawSnowVillage();
  int open = 0;
  for (int y = 40; y <= 199; ++y)
    for (int x = 10; x <= 299; ++x) open += At(p, x, y) == 0;
  // PlaceFlakes draws positions until it finds colour 0; a fifth of the area keeps that quick.
  EXPECT_GT(open, 290 * 160 / 5);
}

TEST(SnowVillage, RowsOfTheDriftAreOpenOverMostOfTheWidth) {
  const Picture p = DrawSnowVillage();
  for (int y = 188; y <= 190; ++y) {
    int open = 0;
    for (int x = 0; x < kWidth; ++x) open += At(p, x, y) == 0;
    EXPECT_GE(open, kWidth * 9 / 10) << "row " << y;
  }
  // And the drift rests on something: the rows below it are scenery.
  for (int x = 0; x < kWidth; ++x) ASSERT_NE(At(p, x, 195), 0) << "column " << x;
}

TEST(SnowVillage, SnowAndMarkerEntriesAreTheScenesAlone) {
  const Picture p = DrawSnowVillage();
  const auto counts = CountColours(p);
  EXPECT_EQ(counts[234], 0);
  EXPECT_EQ(counts[245], 0);
  EXPECT_EQ(p.palette[3 * 234], 63);
  EXPECT_EQ(p.palette[3 * 234 + 1], 63);
  EXPECT_EQ(p.palette[3 * 234 + 2], 63);
  const bool markerLikeSky = p.palette[3 * 245] == p.palette[0] && p.palette[3 * 245 + 1] == p.palette[1] &&
                             p.palette[3 * 245 + 2] == p.palette[2];
  EXPECT_FALSE(markerLikeSky);
}

TEST(SnowVillage, SceneryNeverLooksLikeTheSky) {
  // Flakes pass behind every pixel that is not colour 0; scenery in the sky's own colour
  // would look like holes the snow cannot fall through.
  const Picture p = DrawSnowVillage();
  const auto counts = CountColours(p);
  int scenery = 0;
  for (int c = 1; c < 256; ++c) {
    if (counts[c] == 0) continue;
    scenery += counts[c];
    const bool likeSky = p.palette[3 * c] == p.palette[0] && p.palette[3 * c + 1] == p.palette[1] &&
                         p.palette[3 * c + 2] == p.palette[2];
    EXPECT_FALSE(likeSky) << "entry " << c;
  }
  EXPECT_GT(scenery, 64000 / 3);
}

struct FullColour {
  const char* name;
  Picture (*draw)();
};

class FullColourPicture : public testing::TestWithParam<FullColour> {};

TEST_P(FullColourPicture, UsesManyDistinctColoursOfItsOwnPalette) {
  const Picture p = GetParam().draw();
  EXPECT_TRUE(p.hasPalette);
  std::set<std::array<int, 3>> shown;
  for (const std::uint8_t c : p.pixels) shown.insert({p.palette[3 * c], p.palette[3 * c + 1], p.palette[3 * c + 2]});
  EXPECT_GT(shown.size(), 64u) << GetParam().name;
  for (const std::uint8_t level : p.palette) ASSERT_LE(level, 63) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Stills, FullColourPicture,
                         testing::Values(FullColour{"1ST", DrawTitle}, FullColour{"Snow", DrawSnowVillage},
                                         FullColour{"ZEVIZ3", DrawFireplace}));

}  // namespace
