// The comparison helpers the player tests rest on: a drift between two renderings must be found
// and taken out, a pitch must be read to well within the tolerance, and a real difference (a
// wrong note, a shift beyond the search) must still show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sound/envelope.h"

namespace {

using namespace sound_test;

constexpr int kRate = 44100;

double Sine(double hz, std::size_t i) { return std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate); }

// Decaying notes of varied lengths, pitches and levels, some gaps between them: something an
// envelope has shape in, like a tracker channel.
std::vector<double> Melody(double seconds, double pitchScale = 1.0) {
  std::vector<double> out(static_cast<std::size_t>(seconds * kRate), 0.0);
  std::uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t length = 2000 + next() % 12000;
    const double hz = (110.0 + next() % 600) * pitchScale;
    const double level = 0.2 + (next() % 80) / 100.0;
    const bool rest = next() % 5 == 0;
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i)
      if (!rest)
        out[at + i] = level * std::exp(-3.0 * static_cast<double>(i) / static_cast<double>(length)) * Sine(hz, i);
    at += length;
  }
  return out;
}

// `signal` played by a clock `stretch` times slower (held samples, as a player without
// interpolation would), so it falls behind steadily.
std::vector<double> Stretched(const std::vector<double>& signal, double stretch) {
  std::vector<double> out;
  for (std::size_t i = 0;; ++i) {
    const auto from = static_cast<std::size_t>(static_cast<double>(i) / stretch);
    if (from >= signal.size()) break;
    out.push_back(signal[from]);
  }
  return out;
}

std::vector<double> Delayed(const std::vector<double>& signal, std::size_t frames) {
  std::vector<double> out(frames, 0.0);
  out.insert(out.end(), signal.begin(), signal.end());
  return out;
}

TEST(DriftAlignment, TakesOutASlowDriftThatFrameByFrameComparisonMeasures) {
  const std::vector<double> a = Melody(30);
  // 0.2 % slower: 60 ms behind after 30 s, as two players' tick lengths drift apart.
  const std::vector<double> b = Stretched(a, 1.002);
  const double plain = EnvelopeCorrelation(a, b, kRate);
  const DriftComparison aligned = CompareDriftAligned(a, b, kRate);
  EXPECT_LT(plain, 0.9);
  EXPECT_GT(aligned.envelope, 0.99);
  EXPECT_GT(aligned.pitch.windows, 100);
  EXPECT_GT(aligned.pitch.fraction(), 0.95);
  // Each window's lag is the drift at its middle, give or take half the drift within it.
  ASSERT_EQ(aligned.alignment.lags.size(), 15u);
  for (std::size_t w = 0; w < aligned.alignment.lags.size(); ++w) {
    const double middle = (static_cast<double>(w) + 0.5) * 2.0 * kRate;
    EXPECT_NEAR(static_cast<double>(aligned.alignment.lags[w]), middle * 0.002, 100) << "window " << w;
  }
}

TEST(DriftAlignment, FindsShiftsWithinTheSearchBothWaysAndNotBeyondIt) {
  const std::vector<double> a = Melody(10);
  struct Case {
    long shift;  // frames by which b lags a; negative: b leads
    bool recovered;
  };
  const Case cases[] = {{0, true}, {441, true}, {4410, true}, {5200, true}, {-3000, true}, {8820, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    // b leads when the first is the one delayed.
    const std::vector<double> first = c.shift >= 0 ? a : Delayed(a, static_cast<std::size_t>(-c.shift));
    const std::vector<double> b = c.shift >= 0 ? Delayed(a, static_cast<std::size_t>(c.shift)) : a;
    const DriftComparison result = CompareDriftAligned(first, b, kRate);
    if (c.recovered) {
      EXPECT_GT(result.envelope, 0.999);
      for (std::size_t w = 0; w + 1 < result.alignment.lags.size(); ++w) EXPECT_EQ(result.alignment.lags[w], c.shift);
    } else {
      EXPECT_LT(result.envelope, 0.9);
    }
  }
}

TEST(DriftAlignment, ARealDifferenceStillShows) {
  const std::vector<double> a = Melody(10);
  std::vector<double> b = a;
  // The notes of one second cut to silence: no shift brings them back.
  for (std::size_t i = 3 * kRate; i < 4 * kRate; ++i) b[i] = 0;
  EXPECT_LT(CompareDriftAligned(a, b, kRate).envelope, 0.97);
  // The same notes a semitone up: the level agrees, the pitch does not.
  const DriftComparison sharp = CompareDriftAligned(a, Melody(10, std::pow(2.0, 1.0 / 12)), kRate);
  EXPECT_GT(sharp.envelope, 0.99);
  EXPECT_LT(sharp.pitch.fraction(), 0.1);
}

TEST(DriftAlignment, RealignedPadsWithSilence) {
  const std::vector<double> b = {1, 2, 3, 4, 5, 6};
  DriftAlignment alignment;
  alignment.windowFrames = 3;
  alignment.lags = {-1, 2};
  EXPECT_EQ(Realigned(b, alignment, 7), (std::vector<double>{0, 1, 2, 6, 0, 0, 0}));
}

TEST(StrongestPeak, ReadsPitchFarFinerThanTheTolerance) {
  for (const double hz : {55.0, 130.8, 440.0, 1046.5, 4186.0, 11025.0}) {
    SCOPED_TRACE(hz);
    std::vector<double> tone(4410);
    // A little of the octave and the fifth beside it, as an instrument's harmonics would be.
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = Sine(hz, i) + 0.3 * Sine(2 * hz, i) + 0.2 * Sine(1.5 * hz, i);
    EXPECT_NEAR(StrongestPeakHz(tone, kRate), hz, hz * 0.002);
  }
  EXPECT_EQ(StrongestPeakHz(std::vector<double>(4410, 0.0), kRate), 0.0);
  EXPECT_EQ(StrongestPeakHz(std::vector<double>(4410, 0.5), kRate), 0.0);  // a held level
}

TEST(PitchAgreement, CountsWindowsWithinTheToleranceWhereBothSound) {
  struct Case {
    double ratio;
    int agreeing;
  };
  for (const Case& c : {Case{1.0, 10}, Case{1.005, 10}, Case{0.995, 10}, Case{1.02, 0}, Case{0.98, 0}}) {
    SCOPED_TRACE(c.ratio);
    std::vector<double> a(kRate), b(kRate);
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = Sine(300, i);
      b[i] = 0.5 * Sine(300 * c.ratio, i);
    }
    const PitchAgreement p = ComparePitch(a, b, kRate);
    EXPECT_EQ(p.windows, 10);
    EXPECT_EQ(p.agreeing, c.agreeing);
  }
  // Windows where one side is silent are the envelope's business, not the pitch's.
  std::vector<double> half(kRate, 0.0), full(kRate);
  for (std::size_t i = 0; i < full.size(); ++i) {
    full[i] = Sine(300, i);
    if (i < kRate / 2) half[i] = Sine(300, i);
  }
  EXPECT_EQ(ComparePitch(full, half, kRate).windows, 5);
}

}  // namespace
