// The three drifting flake layers: placement and ramp, the restart at 0 and what a flake
// draws over or erases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

TEST(DriftFlakesInit, PlacesFlakesOnBlackOnlyAndRampsToGreys32_47_62) {
  TestMachine t;
  t.Run([] {
    SetGraphicsMode();
    for (int offset = 0; offset < 64000; ++offset) FrameBuffer[offset] = offset % 2 == 0 ? 0 : 99;
    DriftFlakesInit();
  });
  int lit = 0;
  for (int offset = 0; offset < 65536; ++offset) {
    const std::uint8_t p = FrameBuffer[offset];
    if (p >= 21 && p <= 23) {
      ++lit;
      EXPECT_EQ(offset % 2, 0) << offset;
      EXPECT_LT(offset, 56000);
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_LE(lit, 150);
  for (const auto& layer : DriftFlakes)
    for (const std::uint16_t offset : layer) EXPECT_LT(offset, kDriftArea);

  std::vector<std::string> calls;
  for (const auto& e : show_tests::Events(t)) calls.push_back(e.call);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "SetGraphicsMode");
  EXPECT_EQ(calls[1], "SeedRandomFromClock");
  EXPECT_EQ(calls[2], "RandomBelow 56000 -> " + std::to_string(DriftFlakes[0][0]));
  std::vector<std::string> ramp;
  for (const auto& c : calls)
    if (c.rfind("SetColor", 0) == 0 || c.rfind("WaitMilliseconds", 0) == 0) ramp.push_back(c);
  const std::vector<std::string> blackOut = {"SetColor 21 0 0 0", "SetColor 22 0 0 0", "SetColor 23 0 0 0"};
  EXPECT_EQ(std::vector<std::string>(ramp.begin(), ramp.begin() + 3), blackOut);
  int waits = 0, writes21 = 0, writes22 = 0;
  std::string last21, last22, last23;
  for (std::size_t i = 3; i < ramp.size(); ++i) {
    const auto& c = ramp[i];
    if (c == "WaitMilliseconds 40") ++waits;
    if (c.rfind("SetColor 21 ", 0) == 0) ++writes21, last21 = c;
    if (c.rfind("SetColor 22 ", 0) == 0) ++writes22, last22 = c;
    if (c.rfind("SetColor 23 ", 0) == 0) last23 = c;
  }
  EXPECT_EQ(waits, 63);
  EXPECT_EQ(writes21, 32);
  EXPECT_EQ(writes22, 47);
  EXPECT_EQ(last21, "SetColor 21 32 32 32");
  EXPECT_EQ(last22, "SetColor 22 47 47 47");
  EXPECT_EQ(last23, "SetColor 23 62 62 62");
  EXPECT_EQ(ramp[3], "SetColor 23 0 0 0");
  EXPECT_EQ(ramp.back(), "WaitMilliseconds 40");
}

}  // namespace
