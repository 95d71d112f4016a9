// The main-scene, greeting and secret-part pictures each carry what their scene's palette
// effects need; these checks compute those properties on the pictures makedata draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "makedata/pictures/pictures.h"

namespace {

constexpr int kWidth = 320;

int At(const Picture& p, int x, int y) { return p.pixels[y * kWidth + x]; }

// Perceived brightness of a palette entry, 0..63.
int Luma(const Picture& p, int entry) {
  return (30 * p.palette[3 * entry] + 59 * p.palette[3 * entry + 1] + 11 * p.palette[3 * entry + 2]) / 100;
}

int ColourDistance(const Picture& p, int a, int b) {
  int d = 0;
  for (int k = 0; k < 3; ++k) d += std::abs(p.palette[3 * a + k] - p.palette[3 * b + k]);
  return d;
}

std::array<int, 256> CountColours(const Picture& p, int firstRow, int lastRow) {
  std::array<int, 256> counts{};
  for (int y = firstRow; y <= lastRow; ++y)
    for (int x = 0; x < kWidth; ++x) ++counts[At(p, x, y)];
  return counts;
}

int CountInRange(const std::array<int, 256>& counts, int first, int last) {
  int n = 0;
  for (int c = first; c <= last; ++c) n += counts[c];
  return n;
}

// Calls visit(x, y, neighbour) for the four neighbours of every pixel of `colour`.
template <class Visit>
void ForEachNeighbourOf(const Picture& p, int colour, Visit visit) {
  constexpr std::pair<int, int> kSides[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int y = 1; y < 199; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      if (At(p, x, y) != colour) continue;
      for (const auto& [dx, dy] : kSides) visit(x, y, At(p, x + dx, y + dy));
    }
}

struct Drawn {
  const char* name;
  Picture (*draw)();
  int firstRow, lastRow;  // the rows the viewer sees of it
};

constexpr Drawn kPictures[] = {
    {"Cop", DrawCopperScene, 49, 161},     {"Zeviz4", DrawGreetingFirst, 0, 199},
    {"Zeviz5", DrawGreetingSecond, 0, 199}, {"Zeviz1", DrawSecretFirst, 0, 199},
    {"Zeviz2", DrawSecretSecond, 0, 199},
};

TEST(Art2Pictures, EachIsAPaintedPictureNotAFlatFill) {
  for (const Drawn& d : kPictures) {
    SCOPED_TRACE(d.name);
    const Picture p = d.draw();
    EXPECT_TRUE(p.hasPalette);
    const auto counts = CountColours(p, d.firstRow, d.lastRow);
    const int shown = (d.lastRow - d.firstRow + 1) * kWidth;
    const int colours = static_cast<int>(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }));
    EXPECT_GE(colours, 24) << "too few colours for a painted picture";
    EXPECT_LE(*std::max_element(counts.begin(), counts.end()) * 10, shown * 6) << "one colour covers most of it";
    long brightness = 0;
    for (int y = d.firstRow; y <= d.lastRow; ++y)
      for (int x = 0; x < kWidth; ++x) brightness += Luma(p, At(p, x, y));
    EXPECT_GE(brightness / shown, 4) << "nearly black";
  }
}

// --- Main scene ------------------------------------------------------------------------------

TEST(Art2CopperScene, PixelsNeverUseTheFlakeOrScrollerColours) {
  const Picture p = DrawCopperScene();
  const auto counts = CountColours(p, 0, 199);
  for (int c : {21, 22, 23, 254}) EXPECT_EQ(counts[c], 0) << "colour " << c;
}

TEST(Art2CopperScene, BarEntriesRiseWithTheRowAndShareOneEntryPerRow) {
  const Picture p = DrawCopperScene();
  int previous = 50;
  for (int y = 49; y <= 161; ++y) {
    std::set<int> entries;
    for (int x = 0; x < kWidth; ++x)
      if (At(p, x, y) >= 50 && At(p, x, y) <= 164) entries.insert(At(p, x, y));
    ASSERT_LE(entries.size(), 1u) << "row " << y << " would show two bars side by side";
    if (entries.empty()) continue;
    EXPECT_GE(*entries.begin(), previous) << "row " << y;
    previous = *entries.begin();
  }
}

TEST(Art2CopperScene, EveryBarPositionShowsAcrossThePicture) {
  // A bar's base runs 50..150 and it lights 15 entries; wherever it stands, a good stretch
  // of the picture must show it, and never outside the rows the scene keeps.
  const Picture p = DrawCopperScene();
  const auto inside = CountColours(p, 49, 161);
  for (int base = 50; base <= 150; ++base)
    EXPECT_GE(CountInRange(inside, base, base + 14), 2 * kWidth) << "bar at base " << base;
  const auto whole = CountColours(p, 0, 199);
  EXPECT_EQ(CountInRange(whole, 50, 164), CountInRange(inside, 50, 164));
}

TEST(Art2CopperScene, ScrollerColourReadsOnTheBlackBand) {
  const Picture p = DrawCopperScene();
  EXPECT_GE(Luma(p, 254), 35);
}

// --- Greeting --------------------------------------------------------------------------------

TEST(Art2GreetingFirst, CarriesTwoWishesAndTheirSharedPixels) {
  const Picture p = DrawGreetingFirst();
  const auto counts = CountColours(p, 0, 199);
  EXPECT_GE(counts[1], 500);
  EXPECT_GE(counts[2], 500);
  EXPECT_GE(counts[3], 200);
  // Colour 3 stands where the wishes overlap, so it touches the pixels of both.
  int nextToFirst = 0, nextToSecond = 0;
  ForEachNeighbourOf(p, 3, [&](int, int, int c) {
    nextToFirst += c == 1;
    nextToSecond += c == 2;
  });
  EXPECT_GT(nextToFirst, 0);
  EXPECT_GT(nextToSecond, 0);
}

TEST(Art2GreetingFirst, SecondWishLeavesNoTraceBeforeTheCrossFade) {
  // The scene lights colour 2 only from the cross-fade on: until then it shows the file's
  // entry, which must be black, over a background as black as it.
  const Picture p = DrawGreetingFirst();
  EXPECT_EQ(Luma(p, 2), 0);
  EXPECT_EQ(ColourDistance(p, 2, 0), 0);
  int visibleEdges = 0;
  ForEachNeighbourOf(p, 2, [&](int, int, int c) { visibleEdges += (c < 1 || c > 3) && Luma(p, c) > 1; });
  EXPECT_EQ(visibleEdges, 0);
}

TEST(Art2GreetingPictures, WipeColourStandsOutFromBlack) {
  for (const Drawn& d : kPictures) {
    if (std::string(d.name) != "Zeviz4" && std::string(d.name) != "Zeviz2") continue;
    SCOPED_TRACE(d.name);
    const Picture p = d.draw();
    EXPECT_GE(ColourDistance(p, 15, 0), 30);
  }
}

// --- Secret part -----------------------------------------------------------------------------

TEST(Art2SecretFirst, EachRampedEntryIsAnElementThatShowsInItsGrey) {
  const Picture p = DrawSecretFirst();
  const auto counts = CountColours(p, 0, 199);
  for (int e = 16; e <= 31; ++e) {
    SCOPED_TRACE(e);
    EXPECT_GE(counts[e], 100);
    // Once ramped, the element is grey 59 - e; what borders it must differ from that grey.
    const int grey = 59 - e;
    int border = 0, blending = 0;
    ForEachNeighbourOf(p, e, [&](int, int, int c) {
      if (c >= 16 && c <= 31) return;
      ++border;
      blending += std::abs(Luma(p, c) - grey) < 10;
    });
    EXPECT_GT(border, 0);
    EXPECT_EQ(blending, 0);
  }
}

TEST(Art2SecretFirst, LeavesDarkRoomForTheFlag) {
  // The scene draws its little figure in colour 27 (grey 32) inside x 134..139, y 160..168.
  const Picture p = DrawSecretFirst();
  for (int y = 158; y <= 169; ++y)
    for (int x = 132; x <= 141; ++x) {
      const int c = At(p, x, y);
      EXPECT_FALSE(c >= 16 && c <= 31) << "(" << x << ", " << y << ")";
      EXPECT_GE(std::abs(Luma(p, c) - 32), 12) << "(" << x << ", " << y << ")";
    }
}

TEST(Art2SecretFirst, ColourTwoLiesInsideAndOutsideTheRecolouredRows) {
  const Picture p = DrawSecretFirst();
  int inside = 0, outside = 0;
  for (int offset = 0; offset < 64000; ++offset)
    if (p.pixels[offset] == 2) ++(offset >= 32000 && offset <= 40000 ? inside : outside);
  EXPECT_GE(inside, 1000);
  EXPECT_GE(outside, 100);
  EXPECT_GE(ColourDistance(p, 2, 15), 30) << "the recolouring would not show";
}

TEST(Art2SecretSecond, UsesEveryBandAndTheBlackedOutColour) {
  const Picture p = DrawSecretSecond();
  const auto counts = CountColours(p, 0, 199);
  for (int e = 16; e <= 48; ++e) EXPECT_GE(counts[e], 200) << "band " << e;
  EXPECT_GE(counts[1], 500);
}

TEST(Art2SecretSecond, CyclingChangesMostBandsAtEveryStep) {
  // The cycling shows file entry i + j in band i (17..47) for j = 16..48; from one j to the
  // next most bands must change colour, or the cycle would not be seen to move.
  const Picture p = DrawSecretSecond();
  for (int j = 16; j < 48; ++j) {
    int changed = 0;
    for (int i = 17; i <= 47; ++i) changed += ColourDistance(p, i + j, i + j + 1) >= 3;
    EXPECT_GE(changed, 25) << "step " << j;
  }
  for (int i = 17; i <= 47; ++i) {
    int darkest = 63, brightest = 0;
    for (int j = 16; j <= 48; ++j) {
      darkest = std::min(darkest, Luma(p, i + j));
      brightest = std::max(brightest, Luma(p, i + j));
    }
    EXPECT_GE(brightest - darkest, 15) << "band " << i;
  }
}

}  // namespace
