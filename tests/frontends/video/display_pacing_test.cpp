// What a display of another refresh rate shows of the 70.086 Hz frames: the pick at each
// vsync, how many frames are never shown, and the blend of two pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "target/frontends/video/display_pacing.h"
#include "target/frontends/video/video_writer.h"

namespace {

constexpr std::int64_t kNum = target::kVideoRateNumerator, kDen = target::kVideoRateDenominator;
constexpr double kRate = 31469.0 / 449.0;

TEST(DisplayPacing, VsyncPicksTheNewestFrameAndHowFarTheNextIs) {
  for (const double seconds : {0.0, 0.004, 0.0143, 1.0, 1.0 / 60, 17.0 / 60, 59.5, 3600.25}) {
    SCOPED_TRACE(seconds);
    const auto ns = static_cast<target::Nanoseconds>(std::llround(seconds * 1e9));
    const double frames = static_cast<double>(ns) * 1e-9 * kRate;
    const auto pick = target::PickAtVsync(ns, kNum, kDen);
    EXPECT_EQ(pick.frame, static_cast<std::uint64_t>(std::floor(frames)));
    EXPECT_NEAR(static_cast<double>(pick.weight), std::floor((frames - std::floor(frames)) * 256), 1.0);
    EXPECT_LT(pick.weight, 256u);
  }
}

TEST(DisplayPacing, AVsyncExactlyAtARetraceShowsThatFrame) {
  // 31469 retraces take exactly 449 s.
  const auto pick = target::PickAtVsync(449 * target::kNanosecondsPerSecond, kNum, kDen);
  EXPECT_EQ(pick.frame, 31469u);
  EXPECT_EQ(pick.weight, 0u);
}

struct JudderCase {
  double displayHz;
  double droppedPerSecond;   // frames made and never shown
  double repeatsPerSecond;   // vsyncs showing a frame again
};

class DisplayJudder : public testing::TestWithParam<JudderCase> {};

TEST_P(DisplayJudder, DropsWhatASlowerDisplayCannotShowAndRepeatsOnAFasterOne) {
  const JudderCase& c = GetParam();
  constexpr double kSeconds = 60;
  // Half a frame in, so no vsync falls on a retrace boundary by rounding.
  const auto j = target::CountJudder(kNum, kDen, c.displayHz, kSeconds, 7'000'000);
  EXPECT_EQ(j.vsyncs, static_cast<std::uint64_t>(kSeconds * c.displayHz));
  EXPECT_EQ(j.framesShown + j.framesDropped, j.framesMade);
  EXPECT_EQ(j.framesShown + j.repeats, j.vsyncs);
  EXPECT_NEAR(static_cast<double>(j.framesMade), kSeconds * kRate, 2.0);
  EXPECT_NEAR(static_cast<double>(j.framesDropped), c.droppedPerSecond * kSeconds, 2.0);
  EXPECT_NEAR(static_cast<double>(j.repeats), c.repeatsPerSecond * kSeconds, 2.0);
  // Every rate here is above 35 Hz: a drop is a single frame, one jump of two each.
  EXPECT_EQ(j.doubleSteps, j.framesDropped);
}

INSTANTIATE_TEST_SUITE_P(Rates, DisplayJudder,
                         testing::Values(JudderCase{60.0, kRate - 60.0, 0}, JudderCase{50.0, kRate - 50.0, 0},
                                         JudderCase{kRate, 0, 0}, JudderCase{75.0, 0, 75.0 - kRate},
                                         JudderCase{144.0, 0, 144.0 - kRate}));

TEST(DisplayPacing, BlendMixesEachChannelByTheWeight) {
  const std::vector<std::uint32_t> a = {0xFF000000u, 0xFFFF8040u, 0xFF102030u};
  const std::vector<std::uint32_t> b = {0xFFFFFFFFu, 0xFF0080C0u, 0xFF102030u};
  std::vector<std::uint32_t> out;
  target::BlendImages(a, b, 0, out);
  EXPECT_EQ(out, a);
  target::BlendImages(a, b, 256, out);
  EXPECT_EQ(out, b);
  target::BlendImages(a, b, 128, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFF808080u, 0xFF808080u, 0xFF102030u}));
  target::BlendImages(a, b, 64, out);
  EXPECT_EQ(out[0], 0xFF404040u);
}

}  // namespace
