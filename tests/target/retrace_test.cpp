// The vertical retrace: the wait, its signal length and the refresh rate that paces a loop.
#include <gtest/gtest.h>

#include "display/display.h"
#include "support/test_machine.h"

using testing_support::TestMachine;

namespace {

TEST(Retrace, TwoWaitsInARowBothReturnInsideOneRetrace) {
  TestMachine t;
  SetGraphicsMode();
  WaitRetrace();
  const auto first = t.machine().nowNs();
  const auto refresh = t.machine().retraceIndex();
  EXPECT_TRUE(t.machine().InRetrace());
  WaitRetrace();
  EXPECT_EQ(t.machine().retraceIndex(), refresh);
  EXPECT_EQ(t.machine().nowNs() - first, target::kPortAccessNs);  // one read of port 3DAh
}

// Passes of a loop with one WaitRetrace each that end within one emulated second.
int PassesInOneSecond(int setColorsPerPass) {
  TestMachine t;
  SetGraphicsMode();
  WaitRetrace();
  const auto end = t.machine().nowNs() + target::kNanosecondsPerSecond;
  int passes = 0;
  for (;;) {
    for (int i = 0; i < setColorsPerPass; ++i) SetColor(50, 1, 2, 3);
    WaitRetrace();
    if (t.machine().nowNs() > end) return passes;
    ++passes;
  }
}

TEST(Retrace, LoopWhoseWorkOutlastsTheRetraceMakesSeventyPassesASecond) {
  // 30 SetColor calls cost 120 us, longer than the 64 us retrace signal.
  EXPECT_EQ(PassesInOneSecond(30), 70);
  EXPECT_EQ(PassesInOneSecond(1000), 70);  // 4 ms of DAC writes, still one pass per refresh
}

TEST(Retrace, LoopEndingInsideTheSameRetraceMakesMorePasses) {
  EXPECT_GT(PassesInOneSecond(2), 70);  // 8 us: several passes fit into each retrace
}

TEST(Retrace, TextModeRefreshesAtItsOwnRate) {
  TestMachine t;
  WaitRetrace();
  const auto start = t.machine().nowNs();
  const auto first = t.machine().retraceIndex();
  t.machine().AdvanceTo(start + 10 * target::kNanosecondsPerSecond);
  EXPECT_EQ(t.machine().retraceIndex() - first, 700u);  // 70.087 Hz
}

}  // namespace
