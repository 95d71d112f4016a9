// The speaker's filter over a whole buffer in eight stretches at once, where the CPU has AVX2.
//
// One sample after the other, the filter is a chain of multiplies, each waiting on the one
// before, and the core idles beside it. But the filter forgets: two runs of it over the same
// input from different states meet within a few dozen samples and go on as one, to the bit,
// once both poles agree. So each of seven stretches after the first starts kWarmUpFrames early
// from a guess (the input it starts on), the eight run side by side in vector lanes, and each
// guess is checked: a stretch whose state on reaching its first own frame is exactly the state
// its neighbour ended on gives exactly what one pass in order would have given; one that is not
// (a guess stuck a step away on a held level) is filtered again in order from the true state.
// Nothing of a stretch is written before its check, so the output is the same to the bit either
// way, and only the time differs.
#include "target/audio/speaker_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define XMAS93_LANES __attribute__((target("avx2")))
#endif

namespace target::audio {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Eight 32-bit lanes as two vectors of four 64-bit lanes, the values in their low halves
// (vpmuldq multiplies those, sign-extended): even lanes, odd lanes.
struct Lanes {
  __m256i even, odd;
};

XMAS93_LANES Lanes Split(__m256i v) { return {v, _mm256_srli_epi64(v, 32)}; }
XMAS93_LANES __m256i Join(Lanes l) { return _mm256_blend_epi32(l.even, _mm256_slli_epi64(l.odd, 32), 0xAA); }

// Rows of eight 32-bit values become columns.
XMAS93_LANES void Transpose(__m256i* r) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// One pole, (state * keep + in * c) >> 16 in every lane. The result fits 32 bits, so the low
// half of the logical shift is the arithmetic one's.
XMAS93_LANES __m256i Pole(__m256i state, __m256i keep, __m256i inTimesC) {
  return _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(state, keep), inTimesC), 16);
}

// Levels (32-bit, not yet clamped) to frames: clamped by the saturating pack, both sides alike.
XMAS93_LANES void WriteFrames(std::int16_t* stereo, const std::int32_t* levels, std::size_t frames) {
  for (std::size_t i = 0; i < frames; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + i));
    const __m128i packed = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0xD8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stereo + 2 * i),
                        _mm256_set_m128i(_mm_unpackhi_epi16(packed, packed), _mm_unpacklo_epi16(packed, packed)));
  }
}

}  // namespace

bool SpeakerLowPass::FiltersInLanes(std::size_t frames) {
  static const bool haveAvx2 = __builtin_cpu_supports("avx2");
  return haveAvx2 && frames >= kMinLaneFrames;
}

XMAS93_LANES void SpeakerLowPass::ProcessInLanes(std::int16_t* stereo, std::size_t frames) {
  constexpr std::size_t kLanes = kLaneCount, kWarmUp = kWarmUpFrames, kBlock = 8;
  // Lane 0 takes the first `steps` frames from the true state; lane j > 0 its `own` frames after
  // those of lane j - 1, starting kWarmUp frames before them. Every lane runs `steps` steps, a
  // whole number of blocks of eight; what is left at the end goes in order.
  const std::size_t own = (frames - kWarmUp) / kLanes / kBlock * kBlock;
  const std::size_t steps = own + kWarmUp;
  std::size_t start[kLanes];
  for (std::size_t j = 0; j < kLanes; ++j) start[j] = j == 0 ? 0 : steps + (j - 1) * own - kWarmUp;

  alignas(32) std::int32_t first[kLanes], second[kLanes];
  for (std::size_t j = 0; j < kLanes; ++j) {
    const std::int32_t guess = std::int32_t{stereo[2 * start[j]]} * (1 << kStateFractionBits);
    first[j] = j == 0 ? first_ : guess;
    second[j] = j == 0 ? second_ : guess;
  }
  Lanes f = Split(_mm256_load_si256(reinterpret_cast<const __m256i*>(first)));
  Lanes s = Split(_mm256_load_si256(reinterpret_cast<const __m256i*>(second)));
  const __m256i c = _mm256_set1_epi64x(coefficient_);
  const __m256i keep = _mm256_set1_epi64x((std::int64_t{1} << kCoefficientBits) - coefficient_);
  const __m256i half = _mm256_set1_epi32(1 << (kStateFractionBits - 1));

  // A frame's two samples read as one 32-bit word, the left one in its low half.
  const auto* words = reinterpret_cast<const std::int32_t*>(stereo);
  alignas(32) std::int32_t entryFirst[kLanes], entrySecond[kLanes];
  for (std::size_t t = 0; t < steps; t += kBlock) {
    if (t == kWarmUp) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(entryFirst), Join(f));
      _mm256_store_si256(reinterpret_cast<__m256i*>(entrySecond), Join(s));
    }
    __m256i rows[kBlock];  // eight frames of each lane, then eight steps across the lanes
    for (std::size_t j = 0; j < kLanes; ++j)
      rows[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + start[j] + t));
    Transpose(rows);
    for (std::size_t k = 0; k < kBlock; ++k) {
      const __m256i in = _mm256_srai_epi32(_mm256_slli_epi32(rows[k], 16), 16 - kStateFractionBits);
      const Lanes input = Split(in);
      f.even = Pole(f.even, keep, _mm256_mul_epi32(input.even, c));
      f.odd = Pole(f.odd, keep, _mm256_mul_epi32(input.odd, c));
      s.even = Pole(s.even, keep, _mm256_mul_epi32(f.even, c));
      s.odd = Pole(s.odd, keep, _mm256_mul_epi32(f.odd, c));
      rows[k] = _mm256_srai_epi32(_mm256_add_epi32(Join(s), half), kStateFractionBits);
    }
    Transpose(rows);
    for (std::size_t j = 0; j < kLanes; ++j)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(laneLevels_ + j * steps + t), rows[j]);
  }
  alignas(32) std::int32_t endFirst[kLanes], endSecond[kLanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(endFirst), Join(f));
  _mm256_store_si256(reinterpret_cast<__m256i*>(endSecond), Join(s));

  // The lanes' reads are done: each stretch is written once its state has been checked.
  WriteFrames(stereo, laneLevels_, steps);
  first_ = endFirst[0];
  second_ = endSecond[0];
  for (std::size_t j = 1; j < kLanes; ++j) {
    std::int16_t* const from = stereo + 2 * (start[j] + kWarmUp);
    if (entryFirst[j] == first_ && entrySecond[j] == second_) {
      WriteFrames(from, laneLevels_ + j * steps + kWarmUp, own);
      first_ = endFirst[j];
      second_ = endSecond[j];
    } else {
      ProcessInOrder(from, own);
    }
  }
  const std::size_t done = steps + (kLanes - 1) * own;
  ProcessInOrder(stereo + 2 * done, frames - done);
}

#else

bool SpeakerLowPass::FiltersInLanes(std::size_t) { return false; }
void SpeakerLowPass::ProcessInLanes(std::int16_t* stereo, std::size_t frames) { ProcessInOrder(stereo, frames); }

#endif

}  // namespace target::audio
