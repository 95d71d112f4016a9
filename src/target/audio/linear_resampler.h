// Device rate to host rate, stereo 16-bit, by linear interpolation in 32.32 fixed point.
//
// Why linear and not a windowed sinc: every device plays at or below the host rate, so this only
// ever upsamples and nothing folds back into the audible band. What linear interpolation leaves
// above the device's Nyquist frequency is a softened copy of the images a real DAC's staircase
// output carries, which is part of how these devices sound; a sinc would scrub that away, ring
// on the 8-bit steps and cost tens of multiplies per frame inside the audio callback. Integer
// arithmetic keeps every run identical to the bit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define XMAS93_RESAMPLE_WIDE 1
#endif
#include <atomic>

namespace target::audio {

class LinearResampler {
 public:
  static constexpr std::size_t kInputBlockFrames = 64;  // one mixed block: 1.3 ms at 48 kHz, 9 ms at 7 kHz

  LinearResampler(int inRateHz, int outRateHz)
      : step_((static_cast<std::uint64_t>(inRateHz) << kFractionBits) /
              static_cast<std::uint64_t>(outRateHz)) {}

  // Writes `frames` interleaved stereo frames at the output rate. `fill(buffer, n)` must write
  // n interleaved stereo frames at the input rate; it is called in blocks of at most
  // kInputBlockFrames, only when more input is needed.
  template <typename Fill>
  void Render(std::int16_t* out, std::size_t frames, Fill&& fill) {
    Render(out, frames, fill, [](std::int16_t*, std::size_t) {});
  }

  // The same, handing every few frames to `after(frames, n)` (n <= kAfterFrames, in order, each
  // frame once) as soon as they are written, to be reworked in place. A stage whose every sample
  // waits on the one before (a recursive filter) runs there at no cost of its own: the CPU
  // interpolates the next frames while it waits on the stage's chain, which, as a pass of its
  // own over the whole buffer, would have the core to itself and use little of it.
  static constexpr std::size_t kAfterFrames = 4;
  template <typename Fill, typename After>
  void Render(std::int16_t* out, std::size_t frames, Fill&& fill, After&& after) {
    if (step_ > kOne) return RenderDownsampling(out, frames, fill, after);
    std::size_t i = 0;
    while (i < frames) {
      const std::size_t left = inputCount_ - taken_;
      if (left == 0 && phase_ >= kOne) {
        Refill(fill);
        continue;
      }
      // The output frames until the one that would take a frame beyond the block: frame k
      // takes input frames up to (phase_ + k * step) / one, which must stay within `left`.
      const std::uint64_t beyond = (left + 1) * kOne;
      const auto run =
          static_cast<std::size_t>(std::min<std::uint64_t>(frames - i, (beyond - phase_ + step_ - 1) / step_));
      RenderRun(out + 2 * i, run, after);
      i += run;
    }
  }

 private:
  static constexpr int kFractionBits = 32;
  static constexpr int kWeightBits = 15;  // (b - a) * weight stays within 32 bits
  static constexpr std::uint64_t kOne = std::uint64_t{1} << kFractionBits;

  // `run` output frames from the input at hand. Output frame k (from 0) reaches phase_ + k *
  // step in all: the whole part of that is how many input frames it takes before it, the rest
  // its weight. So each frame's inputs are known at once, four frames go together, and no
  // branch waits on whether a frame takes one (which follows no pattern the CPU could predict).
  template <typename After>
  void RenderRun(std::int16_t* out, std::size_t run, After& after) {
    const std::uint64_t start = phase_;
    const std::uint64_t step = step_;  // a local: the compiler cannot tell `out` from the members
    const std::size_t base = taken_;
    std::size_t k = 0;
#if defined(XMAS93_RESAMPLE_WIDE)
    if (UseWide()) k = RenderEights(out, run, after);
#endif
#if defined(__SSE2__)
    // The weights in 32-bit lanes: the low half of start + (k + j) * step wraps as it should.
    const auto step32 = static_cast<std::uint32_t>(step);
    const auto start32 = static_cast<std::uint32_t>(start + k * step);
    __m128i fraction = _mm_set_epi32(static_cast<int>(start32 + 3 * step32), static_cast<int>(start32 + 2 * step32),
                                     static_cast<int>(start32 + step32), static_cast<int>(start32));
    const __m128i fractionStep = _mm_set1_epi32(static_cast<int>(4 * step32));
    std::uint64_t reached = start + k * step;
    for (; k + 4 <= run; k += 4) {
      // Each frame's two inputs (the frame taken before and the frame taken last) in one load:
      // (from left, from right, to left, to right), turned into (to, from) pairs per side.
      auto inputs = [&](std::uint64_t at) {
        const std::size_t taken = base + static_cast<std::size_t>(at >> kFractionBits);
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(input_[taken - 1]));
      };
      constexpr int kToFrom = _MM_SHUFFLE(1, 3, 0, 2);
      auto pairs = [](__m128i a, __m128i b) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpacklo_epi64(a, b), kToFrom), kToFrom);
      };
      const __m128i low = pairs(inputs(reached), inputs(reached + step));
      const __m128i high = pairs(inputs(reached + 2 * step), inputs(reached + 3 * step));
      reached += 4 * step;
      // (to - from) * weight as one multiply-add of (to, from) with (weight, -weight); from is
      // each 32-bit lane's upper half.
      const __m128i weight = _mm_srli_epi32(fraction, kFractionBits - kWeightBits);
      fraction = _mm_add_epi32(fraction, fractionStep);
      const __m128i weights = _mm_or_si128(weight, _mm_slli_epi32(_mm_sub_epi32(_mm_setzero_si128(), weight), 16));
      auto interpolate = [](__m128i toFrom, __m128i w) {
        return _mm_add_epi32(_mm_srai_epi32(_mm_madd_epi16(toFrom, w), kWeightBits), _mm_srai_epi32(toFrom, 16));
      };
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k),
                       _mm_packs_epi32(interpolate(low, _mm_unpacklo_epi32(weights, weights)),
                                       interpolate(high, _mm_unpackhi_epi32(weights, weights))));
      after(out + 2 * k, kAfterFrames);
    }
#endif
    for (; k < run; ++k) {
      const std::uint64_t reached = start + k * step;
      Interpolate(base + static_cast<std::size_t>(reached >> kFractionBits), reached & (kOne - 1), out + 2 * k);
      after(out + 2 * k, std::size_t{1});
    }
    const std::uint64_t last = start + (run - 1) * step;
    taken_ = base + static_cast<std::size_t>(last >> kFractionBits);
    phase_ = (last & (kOne - 1)) + step;
  }

#if defined(XMAS93_RESAMPLE_WIDE)
 public:
  // Whether RenderRun may take eight frames at a time where the CPU has AVX2 (for tests that
  // hold the two ways to each other).
  static void AllowWide(bool allowed) { wideAllowed_.store(allowed, std::memory_order_relaxed); }

 private:
  static bool UseWide() {
    static const bool haveAvx2 = __builtin_cpu_supports("avx2");
    return haveAvx2 && wideAllowed_.load(std::memory_order_relaxed);
  }
  inline static std::atomic<bool> wideAllowed_{true};

  // RenderRun's four-frame step twice over in 256-bit vectors: frames (0, 1 | 4, 5) in one,
  // (2, 3 | 6, 7) in the other, as the in-lane unpacks of eight weights and the in-lane pack of
  // the results put them. Returns how many frames it wrote (a multiple of eight).
  template <typename After>
  __attribute__((target("avx2"))) std::size_t RenderEights(std::int16_t* out, std::size_t run, After& after) {
    const std::uint64_t step = step_;
    const auto step32 = static_cast<std::uint32_t>(step);
    const auto start32 = static_cast<std::uint32_t>(phase_);
    const std::size_t before = taken_ - 1;  // frame k's (from, to) starts after this many frames
    __m256i fraction = _mm256_setr_epi32(
        static_cast<int>(start32), static_cast<int>(start32 + step32), static_cast<int>(start32 + 2 * step32),
        static_cast<int>(start32 + 3 * step32), static_cast<int>(start32 + 4 * step32),
        static_cast<int>(start32 + 5 * step32), static_cast<int>(start32 + 6 * step32),
        static_cast<int>(start32 + 7 * step32));
    const __m256i fractionStep = _mm256_set1_epi32(static_cast<int>(8 * step32));
    // (from left, from right, to left, to right) to (to, from) pairs per side, in each 8 bytes.
    const __m256i toFrom = _mm256_setr_epi8(4, 5, 0, 1, 6, 7, 2, 3, 12, 13, 8, 9, 14, 15, 10, 11,  //
                                            4, 5, 0, 1, 6, 7, 2, 3, 12, 13, 8, 9, 14, 15, 10, 11);
    std::uint64_t reached = phase_;
    const std::uint64_t four = 4 * step;
    std::size_t k = 0;
    for (; k + 8 <= run; k += 8) {
      // Each frame's position from this step's first by a multiple of the step: no chain of
      // adds from one frame to the next within the step.
      const std::uint64_t r[8] = {reached,         reached + step,     reached + 2 * step, reached + 3 * step,
                                  reached + four,  reached + four + step, reached + four + 2 * step,
                                  reached + four + 3 * step};
      const std::int16_t* at[8];
      for (int j = 0; j < 8; ++j) at[j] = input_[before + static_cast<std::size_t>(r[j] >> kFractionBits)];
      reached += 2 * four;
      const __m128i f01 = _mm_castpd_si128(_mm_loadh_pd(
          _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[0]))), reinterpret_cast<const double*>(at[1])));
      const __m128i f23 = _mm_castpd_si128(_mm_loadh_pd(
          _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[2]))), reinterpret_cast<const double*>(at[3])));
      const __m128i f45 = _mm_castpd_si128(_mm_loadh_pd(
          _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[4]))), reinterpret_cast<const double*>(at[5])));
      const __m128i f67 = _mm_castpd_si128(_mm_loadh_pd(
          _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[6]))), reinterpret_cast<const double*>(at[7])));
      const __m256i low = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(f01), f45, 1), toFrom);
      const __m256i high = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(f23), f67, 1), toFrom);
      const __m256i weight = _mm256_srli_epi32(fraction, kFractionBits - kWeightBits);
      fraction = _mm256_add_epi32(fraction, fractionStep);
      const __m256i weights =
          _mm256_or_si256(weight, _mm256_slli_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), weight), 16));
      const __m256i wLow = _mm256_unpacklo_epi32(weights, weights), wHigh = _mm256_unpackhi_epi32(weights, weights);
      const __m256i outLow =
          _mm256_add_epi32(_mm256_srai_epi32(_mm256_madd_epi16(low, wLow), kWeightBits), _mm256_srai_epi32(low, 16));
      const __m256i outHigh =
          _mm256_add_epi32(_mm256_srai_epi32(_mm256_madd_epi16(high, wHigh), kWeightBits), _mm256_srai_epi32(high, 16));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * k), _mm256_packs_epi32(outLow, outHigh));
      after(out + 2 * k, kAfterFrames);
      after(out + 2 * k + 2 * kAfterFrames, kAfterFrames);
    }
    return k;
  }
#endif

  // A new block behind the frame taken last, which the next output frame interpolates from.
  template <typename Fill>
  void Refill(Fill& fill) {
    input_[0][0] = input_[inputCount_][0];
    input_[0][1] = input_[inputCount_][1];
    fill(&input_[1][0], kInputBlockFrames);
    taken_ = 0;
    inputCount_ = kInputBlockFrames;
  }

  // From the frame taken before input_[taken] towards it.
  void Interpolate(std::size_t taken, std::uint64_t phase, std::int16_t* out) const {
    const auto weight = static_cast<std::int32_t>(phase >> (kFractionBits - kWeightBits));
    for (std::size_t c = 0; c < 2; ++c) {
      const std::int32_t a = input_[taken - 1][c], b = input_[taken][c];
      out[c] = static_cast<std::int16_t>(a + (((b - a) * weight) >> kWeightBits));
    }
  }

  // Several input frames may pass between two output frames.
  template <typename Fill, typename After>
  void RenderDownsampling(std::int16_t* out, std::size_t frames, Fill& fill, After& after) {
    for (std::size_t i = 0; i < frames; ++i) {
      while (phase_ >= kOne) {
        phase_ -= kOne;
        if (taken_ == inputCount_) Refill(fill);
        ++taken_;
      }
      Interpolate(taken_, phase_, out + 2 * i);
      after(out + 2 * i, std::size_t{1});
      phase_ += step_;
    }
  }

  std::uint64_t step_;
  std::uint64_t phase_ = kOne;  // take the first input frame before the first output
  // input_[1..] is the block, input_[0] the frame taken before it (silence before the first
  // block); input_[taken_] is the frame taken last. Every output frame comes after a take, so
  // taken_ >= 1 whenever one is made.
  std::int16_t input_[kInputBlockFrames + 1][2] = {};
  std::size_t taken_ = 0;
  std::size_t inputCount_ = 0;
};

}  // namespace target::audio
