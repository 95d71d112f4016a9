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
    if (step_ > kOne) return RenderDownsampling(out, frames, fill);
    std::size_t i = 0;
    while (i < frames) {
      const std::size_t left = inputCount_ - taken_;
      if (left == 0 && phase_ >= kOne) {
        Refill(fill);
        continue;
      }
      // Upsampling takes at most one input frame per output frame, so `left` input frames
      // last at least `left` output frames; when none is left, the frame at hand is not due yet.
      const std::size_t run = std::min(frames - i, std::max<std::size_t>(left, 1));
      RenderRun(out + 2 * i, run);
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
  void RenderRun(std::int16_t* out, std::size_t run) {
    const std::uint64_t start = phase_;
    const std::size_t base = taken_;
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= run; k += 4) {
      // Each frame's two inputs and its weight as (weight, -weight), gathered in registers.
      struct Gathered {
        __m128i from, to, weight;
      };
      auto gather = [&](std::size_t j) {
        const std::uint64_t reached = start + (k + j) * step_;
        const std::size_t taken = base + static_cast<std::size_t>(reached >> kFractionBits);
        std::int32_t from, to;
        std::memcpy(&from, input_[taken - 1], 4);
        std::memcpy(&to, input_[taken], 4);
        const auto weight = static_cast<std::uint32_t>(reached) >> (kFractionBits - kWeightBits);
        return Gathered{_mm_cvtsi32_si128(from), _mm_cvtsi32_si128(to),
                        _mm_cvtsi32_si128(static_cast<std::int32_t>((-weight << 16) | weight))};
      };
      const Gathered g0 = gather(0), g1 = gather(1), g2 = gather(2), g3 = gather(3);
      auto four = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
      };
      const __m128i from = four(g0.from, g1.from, g2.from, g3.from);
      const __m128i to = four(g0.to, g1.to, g2.to, g3.to);
      const __m128i weights = four(g0.weight, g1.weight, g2.weight, g3.weight);
      // (b - a) * weight as one multiply-add of (b, a) with (weight, -weight), then a + it >> 15.
      const __m128i fromSign = _mm_srai_epi16(from, 15);
      const __m128i low = _mm_add_epi32(
          _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(to, from), _mm_unpacklo_epi32(weights, weights)), kWeightBits),
          _mm_unpacklo_epi16(from, fromSign));
      const __m128i high = _mm_add_epi32(
          _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(to, from), _mm_unpackhi_epi32(weights, weights)), kWeightBits),
          _mm_unpackhi_epi16(from, fromSign));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_packs_epi32(low, high));
    }
#endif
    for (; k < run; ++k) {
      const std::uint64_t reached = start + k * step_;
      Interpolate(base + static_cast<std::size_t>(reached >> kFractionBits), reached & (kOne - 1), out + 2 * k);
    }
    const std::uint64_t last = start + (run - 1) * step_;
    taken_ = base + static_cast<std::size_t>(last >> kFractionBits);
    phase_ = (last & (kOne - 1)) + step_;
  }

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
  template <typename Fill>
  void RenderDownsampling(std::int16_t* out, std::size_t frames, Fill& fill) {
    for (std::size_t i = 0; i < frames; ++i) {
      while (phase_ >= kOne) {
        phase_ -= kOne;
        if (taken_ == inputCount_) Refill(fill);
        ++taken_;
      }
      Interpolate(taken_, phase_, out + 2 * i);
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
