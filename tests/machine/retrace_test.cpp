// The vertical retrace: the wait, its signal length and the refresh rate that paces a loop.
#include <gtest/gtest.h>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/machine/retrace.h"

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

TEST(Retrace, RefreshesKeepTheirRateAfterAHundredHoursInOneMode) {
  const target::Retrace retrace(target::kGraphicsRefresh);
  const target::Nanoseconds t = 100LL * 3600 * target::kNanosecondsPerSecond + 12'345;
  const auto k = retrace.RefreshAt(t);
  EXPECT_NEAR(static_cast<double>(k), 100.0 * 3600 * 31'469 / 449, 1.0);
  EXPECT_LE(retrace.Start(k), t);
  EXPECT_GT(retrace.NextStart(t), t);
  EXPECT_NEAR(static_cast<double>(retrace.NextStart(t) - retrace.Start(k)), 449e9 / 31'469, 1.0);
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
