// The three drifting flake layers: placement and ramp, the restart at 0 and what a flake
// draws over or erases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "scenes/drift_flakes.h"
#include "show/trace_events.h"
#include "support/test_machine.h"

using testing_support::TestMachine;

namespace {

// Every flake far out of the way (row 100 onwards, layer by layer), so a case can move a few.
void ParkAllFlakes() {
  for (int layer = 0; layer < kDriftLayers; ++layer)
    for (int flake = 0; flake < kDriftFlakesPerLayer; ++flake)
      DriftFlakes[layer][flake] = static_cast<std::uint16_t>(32000 + 6000 * layer + 100 * flake);
}

TEST(DriftFlakesStep, FlakeLeavingOffset55999RestartsAt0AndLeavesItsLastPixelLit) {
  struct Case {
    int layer;
    std::uint16_t start;
  };
  const Case cases[] = {{1, 55999}, {2, 55999}, {2, 55998}, {3, 55998}, {3, 55997}};
  for (const auto& c : cases) {
    TestMachine t;
    const std::uint8_t colour = static_cast<std::uint8_t>(20 + c.layer);
    t.Run([&] {
      SetGraphicsMode();
      ParkAllFlakes();
      DriftFlakes[c.layer - 1][0] = c.start;
      FrameBuffer[c.start] = colour;
      DriftFlakesStep();
    });
    EXPECT_EQ(DriftFlakes[c.layer - 1][0], 0) << c.layer << "@" << c.start;
    EXPECT_EQ(FrameBuffer[0], colour) << c.layer << "@" << c.start;
    EXPECT_EQ(FrameBuffer[c.start], colour) << c.layer << "@" << c.start;
    t.Run([] {
      for (int frame = 0; frame < 100; ++frame) DriftFlakesStep();
    });
    EXPECT_EQ(FrameBuffer[c.start], colour) << "still lit: " << c.layer << "@" << c.start;
  }
}

TEST(DriftFlakesStep, AfterTheRestartTheLookBehindFallsInTheUnshownBytes) {
  for (int layer = 1; layer <= 3; ++layer) {
    TestMachine t;
    const std::uint8_t colour = static_cast<std::uint8_t>(20 + layer);
    const std::uint16_t behind = static_cast<std::uint16_t>(65536 - layer);
    t.Run([&] {
      SetGraphicsMode();
      ParkAllFlakes();
      DriftFlakes[layer - 1][0] = 55999;
      FrameBuffer[behind] = colour;
      FrameBuffer[65535 - 3] = colour;  // out of every layer's reach
      DriftFlakesStep();
    });
    EXPECT_EQ(FrameBuffer[behind], 0) << layer;
    EXPECT_EQ(FrameBuffer[65535 - 3], colour) << layer;
  }
}

TEST(DriftFlakesStep, FlakeDoesNotDrawOnAPicturePixelAndLeavesItUnchanged) {
  TestMachine t;
  std::uint8_t onThePixel = 0, afterwards = 0, beyond = 0;
  t.Run([&] {
    SetGraphicsMode();
    ParkAllFlakes();
    DriftFlakes[0][0] = 1000;
    FrameBuffer[1000] = 21;
    FrameBuffer[1001] = 77;
    DriftFlakesStep();
    onThePixel = FrameBuffer[1001];
    DriftFlakesStep();
    afterwards = FrameBuffer[1001];
    beyond = FrameBuffer[1002];
  });
  EXPECT_EQ(FrameBuffer[1000], 0);
  EXPECT_EQ(onThePixel, 77);
  EXPECT_EQ(afterwards, 77);
  EXPECT_EQ(beyond, 21);
}

TEST(DriftFlakesStep, FlakeNeverErasesAnotherLayersColour) {
  for (int layer = 1; layer <= 3; ++layer)
    for (int other = 1; other <= 3; ++other) {
      if (other == layer) continue;
      TestMachine t;
      const std::uint8_t otherColour = static_cast<std::uint8_t>(20 + other);
      t.Run([&] {
        SetGraphicsMode();
        ParkAllFlakes();
        DriftFlakes[layer - 1][0] = 2000;
        FrameBuffer[2000] = otherColour;  // the spot it leaves
        FrameBuffer[2000 + layer] = otherColour;  // the spot it moves onto
        DriftFlakesStep();
      });
      EXPECT_EQ(FrameBuffer[2000], otherColour) << layer << " over " << other;
      EXPECT_EQ(FrameBuffer[2000 + layer], otherColour) << layer << " over " << other;
    }
}

TEST(DriftFlakesStep, LayerKMovesKPixelsAndTwoFlakesOnOneOffsetShowAsOne) {
  TestMachine t;
  t.Run([] {
    SetGraphicsMode();
    ParkAllFlakes();
    for (int layer = 0; layer < kDriftLayers; ++layer) DriftFlakes[layer][0] = DriftFlakes[layer][1] = 10000;
    for (int frame = 0; frame < 5; ++frame) DriftFlakesStep();
  });
  for (int layer = 1; layer <= 3; ++layer) {
    EXPECT_EQ(DriftFlakes[layer - 1][0], 10000 + 5 * layer);
    EXPECT_EQ(DriftFlakes[layer - 1][1], 10000 + 5 * layer);
  }
  // The layers pass over one another's trails; only the flakes' current places stay lit.
  for (int offset = 9990; offset <= 10020; ++offset) {
    const std::uint8_t p = FrameBuffer[offset];
    if (offset == 10005) EXPECT_EQ(p, 21);
    else if (offset == 10010) EXPECT_EQ(p, 22);
    else if (offset == 10015) EXPECT_EQ(p, 23);
    else EXPECT_EQ(p, 0) << offset;
  }
  EXPECT_TRUE(t.TraceCalls("SetColor").empty());
}

TEST(DriftFlakesInit, PlacesFlakesLayerByLayerOnBlackOnlyInTheirLayersColour) {
  TestMachine t;
  t.Run([] {
    SetGraphicsMode();
    for (int offset = 0; offset < 64000; ++offset) FrameBuffer[offset] = offset % 2 == 0 ? 0 : 99;
    DriftFlakesInit();
  });
  // The offsets are drawn layer 1 first, flake 1 first within each layer.
  std::vector<std::string> drawn, expected;
  for (const auto& e : show_tests::Events(t))
    if (e.call.rfind("RandomBelow", 0) == 0) drawn.push_back(e.call);
  for (const auto& layer : DriftFlakes)
    for (const std::uint16_t offset : layer) expected.push_back("RandomBelow 56000 -> " + std::to_string(offset));
  EXPECT_EQ(drawn, expected);

  // A flake lights its pixel only where it was black; where two flakes meet, the earlier layer's
  // colour stays, since the later one no longer finds black.
  std::vector<int> firstClaim(65536, 0);
  for (int layer = 1; layer <= kDriftLayers; ++layer)
    for (const std::uint16_t offset : DriftFlakes[layer - 1]) {
      EXPECT_LT(offset, kDriftArea);
      if (offset % 2 == 0 && firstClaim[offset] == 0) firstClaim[offset] = 20 + layer;
    }
  int lit = 0;
  for (int offset = 0; offset < 65536; ++offset) {
    const std::uint8_t p = FrameBuffer[offset];
    if (firstClaim[static_cast<std::size_t>(offset)] != 0) {
      EXPECT_EQ(p, firstClaim[static_cast<std::size_t>(offset)]) << offset;
      ++lit;
    } else {
      EXPECT_EQ(p, offset < 64000 && offset % 2 == 1 ? 99 : 0) << offset;
    }
  }
  EXPECT_GT(lit, 0);
}

TEST(DriftFlakesInit, BlacksOutTheLayerColoursThenRampsThemIn63StepsToGreys32_47_62) {
  TestMachine t;
  t.Run([] {
    SetGraphicsMode();
    DriftFlakesInit();
  });
  std::vector<std::string> calls;
  for (const auto& e : show_tests::Events(t))
    if (e.call.rfind("SetColor", 0) == 0 || e.call.rfind("WaitMilliseconds", 0) == 0) calls.push_back(e.call);

  auto grey = [](int entry, int level) {
    const std::string l = std::to_string(level);
    return "SetColor " + std::to_string(entry) + " " + l + " " + l + " " + l;
  };
  std::vector<std::string> expected = {grey(21, 0), grey(22, 0), grey(23, 0)};
  // The slower layers join later, each in the same step as the faster ones, slowest first.
  for (int s = 0; s <= 62; ++s) {
    if (s > 30) expected.push_back(grey(21, s - 30));
    if (s > 15) expected.push_back(grey(22, s - 15));
    expected.push_back(grey(23, s));
    expected.push_back("WaitMilliseconds 40");
  }
  EXPECT_EQ(calls, expected);
  // The last writes of the ramp, as the layers are seen for the rest of the scene.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[calls.size() - 4], "SetColor 21 32 32 32");
  EXPECT_EQ(calls[calls.size() - 3], "SetColor 22 47 47 47");
  EXPECT_EQ(calls[calls.size() - 2], "SetColor 23 62 62 62");
  EXPECT_EQ(show_tests::WaitTotal(show_tests::Events(t)), 2520);
}

}  // namespace
