// Device rate to host rate: rate, exactness and interpolation.
#include "target/audio/linear_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using target::audio::LinearResampler;

// Feeds the resampler from a function of the input frame number; returns the output.
template <typename Signal>
std::vector<std::int16_t> Resample(int inRate, int outRate, std::size_t outFrames, Signal signal,
                                   std::size_t* inputFramesUsed = nullptr) {
  LinearResampler r(inRate, outRate);
  std::vector<std::int16_t> out(2 * outFrames);
  std::size_t n = 0;
  // In uneven pieces, as an audio callback asks.
  for (std::size_t done = 0; done < outFrames;) {
    const std::size_t piece = std::min<std::size_t>(outFrames - done, 1 + done % 333);
    r.Render(out.data() + 2 * done, piece, [&](std::int16_t* in, std::size_t frames) {
      for (std::size_t i = 0; i < frames; ++i, ++n) {
        in[2 * i] = signal(n, 0);
        in[2 * i + 1] = signal(n, 1);
      }
    });
    done += piece;
  }
  if (inputFramesUsed) *inputFramesUsed = n;
  return out;
}

TEST(LinearResampler, OutputFrameIReadsTheInputAtIInRateOverOutRate) {
  // A ramp whose value is its frame number shows where every output frame reads the input:
  // at i * in / out, one input frame behind (the frame being interpolated towards).
  const struct {
    int in;
    int out;
  } cases[] = {{7'000, 48'000}, {22'222, 48'000}, {4'000, 48'000}, {43'478, 48'000}, {48'000, 48'000}};
  for (const auto& c : cases) {
    const std::size_t outFrames = 32'000;
    std::size_t used = 0;
    const auto out = Resample(c.in, c.out, outFrames,
                              [](std::size_t n, int) { return static_cast<std::int16_t>(n); }, &used);
    for (std::size_t i = 48; i < outFrames; ++i) {
      const double position = static_cast<double>(i) * c.in / c.out - 1.0;
      ASSERT_NEAR(out[2 * i], position, 1.0) << c.in << " frame " << i;
    }
    // Input is asked for only as it is needed: never more than one block ahead.
    EXPECT_LE(used, static_cast<std::size_t>(outFrames * static_cast<double>(c.in) / c.out) + 1 +
                        LinearResampler::kInputBlockFrames) << c.in;
  }
}

TEST(LinearResampler, EqualRatesPassEverySampleUnchanged) {
  const auto out = Resample(48'000, 48'000, 5'000, [](std::size_t n, int side) {
    return static_cast<std::int16_t>(side ? -static_cast<int>(n * 7 % 32000) : static_cast<int>(n * 13 % 32000));
  });
  for (std::size_t i = 1; i < 5'000; ++i) {
    ASSERT_EQ(out[2 * i], static_cast<std::int16_t>((i - 1) * 13 % 32000)) << i;
    ASSERT_EQ(out[2 * i + 1], static_cast<std::int16_t>(-static_cast<int>((i - 1) * 7 % 32000))) << i;
  }
}

TEST(LinearResampler, UpsampledRampStaysStraightAndStepsAreInterpolated) {
  // Input ramps by 48 per frame at 16 kHz: three output frames per input frame, each 16 apart.
  const auto out = Resample(16'000, 48'000, 3'000, [](std::size_t n, int) {
    return static_cast<std::int16_t>(static_cast<int>(n) * 48 - 20000);
  });
  for (std::size_t i = 4; i < 3'000; ++i) {
    const int step = out[2 * i] - out[2 * (i - 1)];
    ASSERT_LE(std::abs(step - 16), 1) << i;
    ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
  }
}

TEST(LinearResampler, FullScaleSwingsNeverOverflow) {
  const auto out = Resample(7'000, 48'000, 20'000, [](std::size_t n, int side) {
    return static_cast<std::int16_t>(((n + static_cast<std::size_t>(side)) % 2) ? 32767 : -32768);
  });
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_GE(out[i], -32768);
    ASSERT_LE(out[i], 32767);
  }
  // The swings are really there: interpolation between the extremes covers the range.
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 32000);
  EXPECT_LT(*std::min_element(out.begin(), out.end()), -32000);
}

TEST(LinearResampler, AfterStageGetsEveryFrameOnceInOrderWhenFinalAndMayRewriteIt) {
  // Up, equal and down; odd rates so runs end anywhere within the four-frame groups.
  for (const int inRate : {7'000, 22'050, 48'000, 50'000}) {
    auto signal = [](std::size_t n, int side) {
      return static_cast<std::int16_t>((n * 7919 + static_cast<std::size_t>(side) * 104729) % 60001 - 30000);
    };
    const std::size_t outFrames = 5'000;
    const auto plain = Resample(inRate, 48'000, outFrames, signal);

    LinearResampler r(inRate, 48'000);
    std::vector<std::int16_t> out(2 * outFrames);
    std::size_t n = 0, handed = 0;
    auto fill = [&](std::int16_t* in, std::size_t frames) {
      for (std::size_t i = 0; i < frames; ++i, ++n) {
        in[2 * i] = signal(n, 0);
        in[2 * i + 1] = signal(n, 1);
      }
    };
    for (std::size_t done = 0; done < outFrames;) {
      const std::size_t piece = std::min<std::size_t>(outFrames - done, 1 + done % 333);
      r.Render(out.data() + 2 * done, piece, fill, [&](std::int16_t* frames, std::size_t count) {
        ASSERT_EQ(frames, out.data() + 2 * handed) << inRate;
        ASSERT_GE(count, 1u);
        ASSERT_LE(count, LinearResampler::kAfterFrames);
        for (std::size_t i = 0; i < 2 * count; ++i) {
          ASSERT_EQ(frames[i], plain[2 * handed + i]) << inRate << " frame " << handed + i / 2;
          frames[i] = static_cast<std::int16_t>(~frames[i]);  // the stage's own result stays
        }
        handed += count;
      });
      done += piece;
      ASSERT_EQ(handed, done) << inRate;
    }
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<std::int16_t>(~plain[i])) << inRate;
  }
}

#if defined(XMAS93_RESAMPLE_WIDE)
// Eight frames at a time (where the CPU has AVX2) give what four at a time give, to the bit, at
// every ratio the devices use and at odd ones, from signals that swing full scale.
TEST(LinearResampler, EightFramesAtATimeGiveWhatFourGive) {
  for (const int inRate : {4'000, 7'000, 8'000, 11'025, 16'000, 22'050, 22'222, 31'999, 43'478, 44'100, 47'999}) {
    auto signal = [](std::size_t n, int side) {
      const std::size_t x = (n + 1) * 2'654'435'761u + static_cast<std::size_t>(side) * 40'503u;
      return static_cast<std::int16_t>((x >> 7) % 3 == 0 ? (x % 2 ? 32'767 : -32'768) : static_cast<int>(x % 65'536) - 32'768);
    };
    LinearResampler::AllowWide(false);
    const auto four = Resample(inRate, 48'000, 20'000, signal);
    LinearResampler::AllowWide(true);
    const auto eight = Resample(inRate, 48'000, 20'000, signal);
    ASSERT_EQ(eight, four) << inRate;
  }
}
#endif

}  // namespace
