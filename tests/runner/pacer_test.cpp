// The pacer: a wall time in, the emulated time the show may reach out.
#include <gtest/gtest.h>

#include "target/runner/pacer.h"

namespace {

using target::Nanoseconds;
using target::Pacer;
constexpr Nanoseconds kMs = target::kNanosecondsPerMillisecond;

TEST(Pacer, EmulatedTimeFollowsTheClockWithASmallLead) {
  Pacer pacer;
  EXPECT_EQ(pacer.Budget(5000 * kMs, 0), Pacer::kLeadNs);  // the first call sets the base
  EXPECT_EQ(pacer.Budget(5020 * kMs, 10 * kMs), 20 * kMs + Pacer::kLeadNs);
  EXPECT_EQ(pacer.WallDue(30 * kMs), 5030 * kMs);
  EXPECT_EQ(pacer.rebases(), 0u);
}

TEST(Pacer, FarBehindRebasesInsteadOfRacingToCatchUp) {
  Pacer pacer;
  pacer.Budget(0, 0);
  // The host stalled for two seconds: the show goes on from where it is, at wall speed.
  EXPECT_EQ(pacer.Budget(2000 * kMs, 10 * kMs), 10 * kMs + Pacer::kLeadNs);
  EXPECT_EQ(pacer.rebases(), 1u);
  EXPECT_EQ(pacer.WallDue(40 * kMs), 2030 * kMs);
  // Behind by less than the limit: the show catches up.
  EXPECT_EQ(pacer.Budget(2090 * kMs, 10 * kMs), 100 * kMs + Pacer::kLeadNs);
  EXPECT_EQ(pacer.rebases(), 1u);
}

TEST(Pacer, SpeedScalesTheEmulatedTimeAWallSecondBuysFromTheChangeOn) {
  const struct {
    double speed;
    Nanoseconds budgetAfter40Ms;
  } kCases[] = {{1.0, 50 * kMs}, {0.25, 20 * kMs}, {2.0, 90 * kMs}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.speed);
    Pacer pacer;
    pacer.Budget(0, 0);
    pacer.Budget(10 * kMs, 10 * kMs);
    pacer.SetSpeed(c.speed);
    EXPECT_EQ(pacer.Budget(10 * kMs, 10 * kMs), 10 * kMs + Pacer::kLeadNs);
    EXPECT_EQ(pacer.Budget(50 * kMs, 10 * kMs), c.budgetAfter40Ms + Pacer::kLeadNs);
    EXPECT_EQ(pacer.WallDue(c.budgetAfter40Ms), 50 * kMs);
  }
}

TEST(Pacer, PausedOrHiddenTimeStandsAndGoesOnWithoutCatchingUp) {
  const struct {
    const char* what;
    void (*halt)(Pacer&, bool);
  } kHalts[] = {{"paused", [](Pacer& p, bool on) { p.SetPaused(on); }},
                {"hidden", [](Pacer& p, bool on) { p.SetHidden(on); }}};
  for (const auto& h : kHalts) {
    SCOPED_TRACE(h.what);
    Pacer pacer;
    pacer.Budget(0, 0);
    pacer.Budget(30 * kMs, 30 * kMs);
    h.halt(pacer, true);
    EXPECT_TRUE(pacer.halted());
    // The show, already waiting beyond what the clock allowed, waits on.
    EXPECT_EQ(pacer.Budget(40 * kMs, 35 * kMs), 30 * kMs + Pacer::kLeadNs);
    EXPECT_EQ(pacer.Budget(9000 * kMs, 30 * kMs), 30 * kMs + Pacer::kLeadNs);
    EXPECT_EQ(pacer.WallDue(35 * kMs), Pacer::kNever);
    h.halt(pacer, false);
    EXPECT_EQ(pacer.Budget(9000 * kMs, 30 * kMs), 30 * kMs + Pacer::kLeadNs);
    EXPECT_EQ(pacer.Budget(9010 * kMs, 30 * kMs), 40 * kMs + Pacer::kLeadNs);
    EXPECT_EQ(pacer.rebases(), 0u);  // a halt is no stall
    // Halted, a restart that lands earlier stands where it landed.
    h.halt(pacer, true);
    pacer.Rebase(5 * kMs);
    EXPECT_EQ(pacer.Budget(9100 * kMs, 5 * kMs), 5 * kMs);
  }
}

}  // namespace
