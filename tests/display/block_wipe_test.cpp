// The block wipe: blocks, waits, the strips it leaves and the bytes past the screen it writes.
#include <gtest/gtest.h>

#include <cstring>

#include "display/block_wipe.h"
#include "display/display.h"
#include "show/trace_events.h"
#include "target/machine/vga.h"

using show_tests::AsWait;
using show_tests::Events;
using testing_support::TestMachine;

namespace {

constexpr std::uint8_t kBefore = 7, kWipe = 9;

TEST(BlockWipe, BlockCountsAndWaitsPerSize) {
  struct Case {
    std::int16_t size;
    std::uint16_t delay;
    int blocks;
  };
  const Case cases[] = {{40, 50, 40}, {20, 20, 160}, {30, 5, 60}, {201, 9, 0},
                        {320, 9, 0},  {321, 9, 0},   {0, 9, 0},   {-20, 9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TestMachine t;
    t.Run([&] {
      SetGraphicsMode();
      std::memset(FrameBuffer, kBefore, 65536);
      BlockWipe(c.size, c.delay, kWipe);
    });
    int waits = 0;
    for (const auto& e : Events(t))
      if (const auto ms = AsWait(e.call)) {
        ++waits;
        EXPECT_EQ(*ms, c.delay);
      }
    EXPECT_EQ(waits, c.blocks);
    if (c.blocks == 0) {
      for (int i = 0; i < 65536; ++i) ASSERT_EQ(FrameBuffer[i], kBefore) << i;
    }
  }
}

TEST(BlockWipe, SizesThatDivideTheScreenCoverItAndWritePastItTo64320) {
  for (const std::int16_t size : {20, 40}) {
    SCOPED_TRACE(size);
    TestMachine t;
    t.Run([&] {
      SetGraphicsMode();
      std::memset(FrameBuffer, kBefore, 65536);
      BlockWipe(size, 0, kWipe);
    });
    for (int i = 0; i <= 64320; ++i) ASSERT_EQ(FrameBuffer[i], kWipe) << i;
    for (int i = 64321; i < 65536; ++i) ASSERT_EQ(FrameBuffer[i], kBefore) << i;
  }
}

TEST(BlockWipe, Size30LeavesTheRightAndBottomStrips) {
  TestMachine t;
  t.Run([] {
    SetGraphicsMode();
    std::memset(FrameBuffer, kBefore, 65536);
    BlockWipe(30, 0, kWipe);
  });
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool strip = x >= 301 || y >= 181;
      ASSERT_EQ(FrameBuffer[320 * y + x], strip ? kBefore : kWipe) << x << "," << y;
    }
}

// Sampled at every retrace while each block's long wait runs: the blocks appear one at a time,
// down the first column of blocks, then down the next.
TEST(BlockWipe, DrawsColumnByColumnTopToBottom) {
  TestMachine t;
  std::vector<int> order;  // the block (column * 5 + row) that appeared, in order of appearance
  bool seen[40] = {};
  t.host().onRetrace = [&](target::Machine& m) {
    const std::uint8_t* fb = m.vga().graphicsMemory();
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 5; ++r) {
        // The block's centre belongs to it alone.
        if (!seen[c * 5 + r] && fb[(40 * r + 20) * 320 + 40 * c + 20] == kWipe) {
          seen[c * 5 + r] = true;
          order.push_back(c * 5 + r);
        }
      }
  };
  t.Run([] {
    SetGraphicsMode();
    std::memset(FrameBuffer, kBefore, 65536);
    BlockWipe(40, 50, kWipe);
  });
  ASSERT_EQ(order.size(), 40u);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(order[k], k);
}

}  // namespace
