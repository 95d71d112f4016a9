// The synthesised instruments: the arithmetic behind them, the pitch the melodic ones sound at
// C-2, loops that close without a click, and drums that start and end in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "makedata/music/instruments.h"
#include "makedata/music/synth_math.h"

namespace {

using music::ModSample;

TEST(SynthMath, SineAndExpAgreeWithTheLibrary) {
  for (double turns = -3.0; turns <= 3.0; turns += 0.0137) {
    EXPECT_NEAR(music::SineTurns(turns), std::sin(2.0 * music::kPi * turns), 1e-12) << turns;
  }
  EXPECT_NEAR(music::SineTurns(1234.25), 1.0, 1e-9);
  for (double x = -40.0; x <= 5.0; x += 0.173) {
    EXPECT_NEAR(music::Exp(x) / std::exp(x), 1.0, 1e-12) << x;
  }
  EXPECT_EQ(music::Exp(-800.0), 0.0);
}

TEST(SynthMath, NoiseRepeatsForASeedAndSpreadsEvenly) {
  music::Noise a(1234), b(1234), c(4321);
  double sum = 0;
  int differ = 0;
  for (int i = 0; i < 20000; ++i) {
    const double v = a.Next();
    EXPECT_EQ(v, b.Next());
    if (v != c.Next()) ++differ;
    ASSERT_GE(v, -1.0);
    ASSERT_LT(v, 1.0);
    sum += v;
  }
  EXPECT_NEAR(sum / 20000, 0.0, 0.03);
  EXPECT_GT(differ, 19000);
}

// The strongest whole-cycle component of one loop: k means k cycles per loop.
int StrongestCyclesPerLoop(const ModSample& s) {
  const std::size_t n = s.loopLength;
  int best = 0;
  double bestPower = -1;
  for (std::size_t k = 1; k < n / 2; ++k) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = 2.0 * music::kPi * static_cast<double>(k * i) / static_cast<double>(n);
      re += s.data[s.loopStart + i] * std::cos(a);
      im += s.data[s.loopStart + i] * std::sin(a);
    }
    if (re * re + im * im > bestPower) {
      bestPower = re * re + im * im;
      best = static_cast<int>(k);
    }
  }
  return best;
}

TEST(Instruments, MelodicSamplesSoundTheirCAtC2) {
  // At C-2 the player steps through 3,546,895 / 428 = 8,287 bytes a second, so k cycles in an
  // L-byte loop sound at k * 8287 / L Hz.
  struct Case {
    const char* name;
    std::function<ModSample()> make;
    double hz;  // the C it is meant to sound
  };
  const Case cases[] = {
      {"bells", music::SynthesiseBells, 523.25},  // C5
      {"pad", music::SynthesisePad, 261.63},      // C4
      {"bass", music::SynthesiseBass, 130.81},    // C3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModSample s = c.make();
    ASSERT_GT(s.loopLength, 0u);
    const double hz = StrongestCyclesPerLoop(s) * (3546895.0 / 428.0) / static_cast<double>(s.loopLength);
    const double cents = 1200.0 * std::log2(hz / c.hz);
    EXPECT_LT(std::abs(cents), 20.0) << hz << " Hz";  // the pad's detuned voices sit 18 cents off
  }
}

TEST(Instruments, LoopsWrapAroundWithoutAClick) {
  // Jumping from the loop's end back to its start must sound like playing on from just before
  // the start: the bytes ahead of the loop match the loop's last bytes, which holds only when
  // the loop is a whole number of cycles of a sound that has settled.
  for (const ModSample& s : {music::SynthesiseBells(), music::SynthesisePad(), music::SynthesiseBass()}) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(s.loopStart + s.loopLength, s.data.size()) << "the loop ends the sample";
    const std::size_t span = std::min<std::size_t>(s.loopLength, 128);
    ASSERT_GE(s.loopStart, span);
    int worst = 0;
    for (std::size_t k = 1; k <= span; ++k) {
      worst = std::max(worst, std::abs(s.data[s.loopStart - k] - s.data[s.data.size() - k]));
    }
    EXPECT_LE(worst, 2);
  }
}

TEST(Instruments, DrumsStartSilentAndDieAway) {
  for (const ModSample& s : {music::SynthesiseKick(), music::SynthesiseSnare(), music::SynthesiseHiHat(),
                             music::SynthesiseSleighBells()}) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.loopLength, 0u);
    EXPECT_EQ(s.data[0], 0);
    EXPECT_EQ(s.data[1], 0);
    double head = 0, tail = 0;
    const std::size_t fifth = s.data.size() / 5;
    for (std::size_t i = 0; i < fifth; ++i) head += s.data[i] * s.data[i];
    for (std::size_t i = s.data.size() - fifth / 4; i < s.data.size(); ++i) tail += s.data[i] * s.data[i];
    EXPECT_LT(std::sqrt(tail / (fifth / 4)), std::sqrt(head / fifth) / 10.0);
    EXPECT_LE(std::abs(s.data.back()), 3) << "ends without a click";
  }
}

TEST(Instruments, AllSevenAreLoudWithoutClippingAndStorable) {
  const auto all = music::SynthesiseInstruments();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[music::kBells - 1].name, "bells");
  EXPECT_EQ(all[music::kSleighBells - 1].name, "sleigh bells");
  std::set<std::string> names;
  for (const ModSample& s : all) {
    SCOPED_TRACE(s.name);
    names.insert(s.name);
    int peak = 0;
    int atRail = 0;
    for (std::int8_t v : s.data) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      if (v == 127 || v == -128) ++atRail;
    }
    EXPECT_GE(peak, 100);
    EXPECT_LE(atRail, 2) << "clipped";
    EXPECT_EQ(s.data.size() % 2, 0u);
    EXPECT_LE(s.data.size(), 131070u);
    EXPECT_GT(s.volume, 0);
    EXPECT_LE(s.volume, 64);
  }
  EXPECT_EQ(names.size(), 7u);
}

}  // namespace
