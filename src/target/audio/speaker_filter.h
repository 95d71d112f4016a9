// The PC speaker's sound: a small cone behind a grille cannot follow the pulse train's edges,
// so what reaches the ear is soft and dull. Two cascaded one-pole low-passes at the host rate,
// in integers so every run sounds the same to the bit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace target::audio {

class SpeakerLowPass {
 public:
  // Corner of each pole; two of them give a gentle 12 dB/octave roll-off above it.
  static constexpr int kCornerHz = 3'200;

  explicit SpeakerLowPass(int rateHz);
  // Filters interleaved stereo frames of a mono signal in place; both sides get the result.
  void Process(std::int16_t* stereo, std::size_t frames);

  // Whether Process takes a buffer of this length in stretches side by side (see
  // speaker_filter_lanes.cpp); otherwise the filter does best following a render (Pass).
  static bool FiltersInLanes(std::size_t frames);

  // The vector width the stretches run in: none, 128 bits (four stretches: SSE4.1) or 256
  // (eight: AVX2), the widest the CPU has within what is allowed. Tests and
  // benchmarks narrow it to hold each way to the others; the output is the same in all.
  enum class LaneWidth { kNone, k128, k256 };
  static LaneWidth LanesToUse();
  static void AllowLanes(LaneWidth widest);

  // The filter run behind a render that writes the buffer a few frames at a time (the
  // resampler's `after` stage), its state in locals so the chain from sample to sample never
  // goes through memory. It stays kLagFrames behind what is written: the frames it takes are
  // long finished when their turn on the chain comes, and the CPU interpolates ahead while the
  // chain runs, where a pass of its own would leave the core waiting on one multiply at a time.
  // Begin, FollowUpTo as the frames come, then End with the buffer's end.
  class Pass {
   public:
    static constexpr std::size_t kLagFrames = 16;

    // Frames before `written` are final.
    void FollowUpTo(std::int16_t* written) {
      if (written - next_ > static_cast<std::ptrdiff_t>(2 * kLagFrames)) {
        std::int16_t* const upTo = written - 2 * kLagFrames;
        Filter(next_, static_cast<std::size_t>(upTo - next_) / 2);
        next_ = upTo;
      }
    }

    // The speaker is one cone: filters the left side and gives both sides the result.
    void Filter(std::int16_t* stereo, std::size_t frames) {
      std::size_t i = 0;
#if defined(__SSE2__)
      // Four at a time: the chain in scalars, the clamp as a saturating pack, both sides at once.
      for (; i + 4 <= frames; i += 4) {
        std::int32_t out[4];
        for (int k = 0; k < 4; ++k) out[k] = Step(stereo[2 * (i + k)]);
        const __m128i level = _mm_packs_epi32(_mm_setr_epi32(out[0], out[1], out[2], out[3]), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(stereo + 2 * i), _mm_unpacklo_epi16(level, level));
      }
#endif
      for (; i < frames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = static_cast<std::int16_t>(std::clamp(Step(stereo[2 * i]), -32768, 32767));
    }

   private:
    friend class SpeakerLowPass;
    // One sample through both poles, rounded to the output's scale (not yet clamped). Each pole
    // is state + ((in - state) * c >> 16), written as (state * (1 - c) + in * c) >> 16, the same
    // to the bit with one step less on the chain from one sample's state to the next.
    std::int32_t Step(std::int16_t sample) {
      const std::int64_t in = std::int64_t{sample} * (1 << kStateFractionBits);
      first_ = (first_ * keep_ + in * c_) >> kCoefficientBits;
      second_ = (second_ * keep_ + first_ * c_) >> kCoefficientBits;
      return static_cast<std::int32_t>((second_ + (1 << (kStateFractionBits - 1))) >> kStateFractionBits);
    }
    Pass(std::int64_t c, std::int64_t first, std::int64_t second, std::int16_t* stereo)
        : c_(c), keep_((std::int64_t{1} << kCoefficientBits) - c), first_(first), second_(second), next_(stereo) {}
    std::int64_t c_, keep_, first_, second_;
    std::int16_t* next_;  // the first frame not yet filtered
  };
  // A pass over the buffer starting at `stereo`.
  Pass Begin(std::int16_t* stereo) const { return Pass(coefficient_, first_, second_, stereo); }
  // Filters what the pass has left before `end` and keeps the state for the next buffer.
  void End(Pass& pass, std::int16_t* end) {
    pass.Filter(pass.next_, static_cast<std::size_t>(end - pass.next_) / 2);
    first_ = static_cast<std::int32_t>(pass.first_);
    second_ = static_cast<std::int32_t>(pass.second_);
  }

  // The filter's fixed point, which the lanes' kernel (speaker_filter_lanes.inc) works in too.
  static constexpr int kCoefficientBits = 16;
  static constexpr int kStateFractionBits = 8;  // keeps quiet tails from sticking

 private:
  // Buffers are taken in lanes up to this many frames at a time (the lanes' scratch).
  static constexpr std::size_t kMinLaneFrames = 256;
  static constexpr std::size_t kMaxLaneFrames = 1'024;
  static constexpr std::size_t kMostLanes = 8;
  static constexpr std::size_t kWarmUpFrames = 64;

  // speaker_filter_lanes.cpp; frames within [kMinLaneFrames, kMaxLaneFrames].
  void ProcessInLanes(std::int16_t* stereo, std::size_t frames);
  template <class Kernel>
  void ProcessInLanesWith(std::int16_t* stereo, std::size_t frames);
  // From one frame to another, one sample after the other.
  void ProcessInOrder(std::int16_t* stereo, std::size_t frames) {
    Pass pass = Begin(stereo);
    End(pass, stereo + 2 * frames);
  }

  std::int32_t coefficient_;                    // 1 - exp(-2 pi fc / fs), Q16
  std::int32_t first_ = 0;
  std::int32_t second_ = 0;
  // Each lane's levels, kMaxLaneFrames / lanes + kWarmUpFrames of them: most with the most lanes.
  std::int32_t laneLevels_[kMaxLaneFrames + kMostLanes * kWarmUpFrames];
};

}  // namespace target::audio
