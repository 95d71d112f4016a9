// The speaker's low-pass: low notes pass, the pulse train's fizz does not.
#include "target/audio/speaker_filter.h"

#include <gtest/gtest.h>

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

}  // namespace
