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

using target::audio::SpeakerLowPass;

// Holds the filter's stretches to a width for a test's span.
class LanesAllowed {
 public:
  explicit LanesAllowed(SpeakerLowPass::LaneWidth widest) { SpeakerLowPass::AllowLanes(widest); }
  ~LanesAllowed() { SpeakerLowPass::AllowLanes(SpeakerLowPass::LaneWidth::k256); }
};

// However the filter takes a buffer (one pass after the render, in stretches side by side in
// 128-bit or 256-bit lanes where the CPU has them, or following the render a few frames
// behind), it gives the same samples to the bit and carries the same state from one buffer to
// the next.
TEST(SpeakerLowPass, EveryWayOfTakingABufferGivesTheSameSamples) {
  using Width = SpeakerLowPass::LaneWidth;
  const Width widths[] = {Width::kNone, Width::k128, Width::k256};
  // Buffers shorter and longer than the pass's lag and the lanes' least and most; stretches of
  // noise, full-scale swings and levels held long enough for the filter to settle on them (where
  // a lane's guessed start can stick a step away from the true state and must be redone).
  const std::size_t sizes[] = {1, 3, 15, 16, 17, 960, 64, 2, 1'000, 37, 256, 255, 2'500, 480, 1'024, 961, 700};
  for (const Width width : widths) {
    LanesAllowed allowed(width);
    if (SpeakerLowPass::LanesToUse() != width) continue;  // this CPU has not got them
    SCOPED_TRACE(static_cast<int>(width));
    SpeakerLowPass whole(48'000), followed(48'000);
    unsigned seed = 12'345;
    auto next = [&seed] { return seed = seed * 1'103'515'245u + 12'345u, seed >> 8; };
    int kind = 0, left = 0, held = 0;
    for (int round = 0; round < 20; ++round) {
      for (const std::size_t frames : sizes) {
        std::vector<std::int16_t> signal(2 * frames);
        for (std::size_t i = 0; i < frames; ++i) {
          if (left-- <= 0) {
            kind = static_cast<int>(next() % 4);
            left = static_cast<int>(next() % 400);
            held = static_cast<int>(next() % 65'536) - 32'768;
          }
          const int level = kind == 0   ? static_cast<int>(next() % 65'536) - 32'768
                            : kind == 1 ? ((i / 3) % 2 ? 32'767 : -32'768)
                                        : held;
          signal[2 * i] = signal[2 * i + 1] = static_cast<std::int16_t>(level);
        }
        std::vector<std::int16_t> got = signal;
        whole.Process(got.data(), frames);

        // What is not written yet is garbage: the pass must not read ahead of the render.
        std::vector<std::int16_t> expected(2 * frames, 0x5A5A);
        auto pass = followed.Begin(expected.data());
        for (std::size_t written = 0; written < frames;) {
          const std::size_t from = written;
          written = std::min<std::size_t>(frames, written + 1 + next() % 7);
          std::copy(signal.begin() + 2 * from, signal.begin() + 2 * written, expected.begin() + 2 * from);
          pass.FollowUpTo(expected.data() + 2 * written);
        }
        followed.End(pass, expected.data() + 2 * frames);
        ASSERT_EQ(got, expected) << frames << " frames, round " << round;
      }
    }
  }
}

// Each width is what it says: narrowing never widens, and an x86 CPU the suite runs on has at
// least the 128-bit lanes (SSE4.1: every x86-64 CPU since 2008).
TEST(SpeakerLowPass, LanesNarrowAsAllowed) {
  {
    LanesAllowed allowed(SpeakerLowPass::LaneWidth::kNone);
    EXPECT_EQ(SpeakerLowPass::LanesToUse(), SpeakerLowPass::LaneWidth::kNone);
    EXPECT_FALSE(SpeakerLowPass::FiltersInLanes(960));
  }
#if defined(__x86_64__) || defined(__i386__)
  LanesAllowed allowed(SpeakerLowPass::LaneWidth::k128);
  EXPECT_EQ(SpeakerLowPass::LanesToUse(), SpeakerLowPass::LaneWidth::k128);
  EXPECT_TRUE(SpeakerLowPass::FiltersInLanes(960));
  EXPECT_FALSE(SpeakerLowPass::FiltersInLanes(255));
#endif
}

}  // namespace
