// The speaker's low-pass: low notes pass, the pulse train's fizz does not.
#include "target/audio/speaker_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// RMS of a sine through the filter, after it has settled, relative to the input's RMS.
double Gain(double hz) {
  constexpr int kRate = 48'000;
  target::audio::SpeakerLowPass filter(kRate);
  std::vector<std::int16_t> s(2 * kRate);
  for (int i = 0; i < kRate; ++i)
    s[2 * i] = s[2 * i + 1] =
        static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
  filter.Process(s.data(), kRate);
  double in = 0, out = 0;
  for (int i = kRate / 2; i < kRate; ++i) {
    const double x = 16000 * std::sin(2 * std::numbers::pi * hz * i / kRate);
    in += x * x;
    out += static_cast<double>(s[2 * i]) * s[2 * i];
  }
  return std::sqrt(out / in);
}

TEST(SpeakerLowPass, PassesLowNotesAndRoundsOffTheTop) {
  EXPECT_GT(Gain(100), 0.98);
  EXPECT_GT(Gain(1'000), 0.85);
  EXPECT_LT(Gain(8'000), 0.4);
  EXPECT_LT(Gain(16'000), 0.1);
}

TEST(SpeakerLowPass, SettlesOnALevelHeldAndBackToSilence) {
  target::audio::SpeakerLowPass filter(48'000);
  std::vector<std::int16_t> s(2 * 4'800, 12'345);
  filter.Process(s.data(), 4'800);
  EXPECT_EQ(s[s.size() - 2], 12'345);
  std::fill(s.begin(), s.end(), 0);
  filter.Process(s.data(), 4'800);
  EXPECT_EQ(s[s.size() - 2], 0);  // no tail stuck above zero
}

// A pass that follows a render in steps of a few frames gives what one pass over the finished
// buffer gives, to the bit, and carries the state from one buffer to the next the same way.
TEST(SpeakerLowPass, PassFollowingARenderEqualsFilteringTheFinishedBuffer) {
  // Buffers shorter and longer than the pass's lag; full-scale swings, steps and quiet tails.
  const std::size_t sizes[] = {1, 3, 15, 16, 17, 960, 64, 2, 1'000, 37};
  target::audio::SpeakerLowPass whole(48'000), followed(48'000);
  unsigned seed = 12'345;
  for (const std::size_t frames : sizes) {
    std::vector<std::int16_t> signal(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
      seed = seed * 1'103'515'245u + 12'345u;
      const int phase = static_cast<int>((seed >> 16) % 4);
      const int level = phase == 0 ? 32'767 : phase == 1 ? -32'768 : static_cast<int>((seed >> 8) % 2'001) - 1'000;
      signal[2 * i] = signal[2 * i + 1] = static_cast<std::int16_t>(level);
    }
    std::vector<std::int16_t> expected = signal;
    whole.Process(expected.data(), frames);

    // What is not written yet is garbage: the pass must not read ahead of the render.
    std::vector<std::int16_t> got(2 * frames, 0x5A5A);
    auto pass = followed.Begin(got.data());
    for (std::size_t written = 0; written < frames;) {
      const std::size_t from = written;
      written = std::min(frames, written + 1 + (seed >> 3) % 7);
      seed = seed * 1'103'515'245u + 12'345u;
      std::copy(signal.begin() + 2 * from, signal.begin() + 2 * written, got.begin() + 2 * from);
      pass.FollowUpTo(got.data() + 2 * written);
    }
    followed.End(pass, got.data() + 2 * frames);
    ASSERT_EQ(got, expected) << frames << " frames";
  }
}

}  // namespace
