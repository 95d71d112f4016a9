// The live run's sound in slow motion and paused: real time passes the stream through, a
// fraction takes that fraction of the source and stretches it, a pause fades out and stands the
// source, and no change of speed makes a jump a smooth source does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "target/runner/console/slowed_sound.h"

namespace {

// A 220 Hz sine at 48 kHz, both sides alike, counting the frames taken.
struct Sine {
  std::size_t taken = 0;
  void operator()(std::int16_t* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i, ++taken)
      out[2 * i] = out[2 * i + 1] =
          static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 220 * static_cast<double>(taken) / 48000)));
  }
};

TEST(SlowedSound, RealTimePassesTheStreamThroughAndAFractionTakesThatFractionOfIt) {
  for (const double scale : {1.0, 0.5, 0.25, 0.125}) {
    Sine sine;
    target::SlowedSound sound;
    target::SlowedSound::Source source = [&](std::int16_t* o, std::size_t n) { sine(o, n); };
    std::vector<std::int16_t> out(2 * 960);
    for (int block = 0; block < 50; ++block) sound.Render(scale, out.data(), 960, source);
    EXPECT_NEAR(static_cast<double>(sine.taken), scale * 50 * 960, 1.0) << scale;
    if (scale == 1.0) {
      Sine again;
      std::vector<std::int16_t> expected(2 * 960);
      again.taken = 49 * 960;
      again(expected.data(), 960);
      EXPECT_EQ(out, expected);
    }
  }
}

TEST(SlowedSound, NoChangeOfSpeedOrPauseJumpsAndAPauseStandsTheSource) {
  Sine sine;
  target::SlowedSound sound;
  target::SlowedSound::Source source = [&](std::int16_t* o, std::size_t n) { sine(o, n); };
  // The largest step of the sine itself between frames at real time.
  const int smooth = static_cast<int>(std::ceil(12000 * 2 * M_PI * 220 / 48000)) + 2;
  std::vector<std::int16_t> all;
  const double scales[] = {1, 0.5, 0.125, 0.25, 0, 0, 1, 0.5, 0, 1};
  std::size_t takenWhilePaused = 0;
  for (const double scale : scales) {
    std::vector<std::int16_t> out(2 * 700);
    const std::size_t before = sine.taken;
    sound.Render(scale, out.data(), 700, source);
    if (scale == 0) takenWhilePaused += sine.taken - before;
    all.insert(all.end(), out.begin(), out.end());
  }
  EXPECT_EQ(takenWhilePaused, 0u);
  int largest = 0;
  for (std::size_t i = 2; i < all.size(); i += 2) largest = std::max(largest, std::abs(all[i] - all[i - 2]));
  EXPECT_LE(largest, 3 * smooth);  // a fade in or out is no steeper than a few times the sine's own slope
  // Paused long enough, it is silence.
  const std::size_t pausedEnd = 6 * 2 * 700;
  EXPECT_EQ(all[pausedEnd - 2], 0);
}

}  // namespace
