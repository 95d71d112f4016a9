// The vector operations the speaker's filter in lanes (speaker_filter_lanes.inc) is written
// over, one set per width: SSE4.1's 128-bit registers (four stretches side by side) and AVX2's
// 256-bit ones (eight). A register holds one 32-bit value per stretch; the filter's state, whose
// products need 64 bits, is kept as two registers of 64-bit lanes (even stretches, odd ones).
//
// The web page takes no lanes (its filter follows the resampler): WebAssembly's SIMD has no
// multiply of the even 32-bit lanes into 64 bits (the compiler makes one of two shuffles and a
// widening multiply), and this kernel, built for it, took twice as long there as one sample
// after the other (3.2 against 1.7 us for 960 samples in V8).
// Only speaker_filter_lanes.cpp includes this.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
// Built for any x86 CPU: the filter is compiled for SSE4.1 and for AVX2, each used where the CPU
// has it.
#define XMAS93_FILTER_LANES 1
#define XMAS93_FILTER_SSE41 __attribute__((target("sse4.1")))
#define XMAS93_FILTER_AVX2 __attribute__((target("avx2")))
#define XMAS93_FILTER_SSE41_OP __attribute__((target("sse4.1"), always_inline)) static inline
#define XMAS93_FILTER_AVX2_OP __attribute__((target("avx2"), always_inline)) static inline
#include <immintrin.h>
#endif

#ifdef XMAS93_FILTER_LANES

namespace target::audio {

struct Sse41FilterOps {
  using Vec = __m128i;
  static constexpr std::size_t kLanes = 4;
  // Both halves of a state, the values in the low 32 bits of each 64-bit lane.
  struct Halves {
    Vec even, odd;
  };

  XMAS93_FILTER_SSE41_OP Vec Load(const std::int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  XMAS93_FILTER_SSE41_OP void Store(std::int32_t* at, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
  XMAS93_FILTER_SSE41_OP Vec Splat32(std::int32_t value) { return _mm_set1_epi32(value); }
  XMAS93_FILTER_SSE41_OP Vec Splat64(std::int64_t value) { return _mm_set1_epi64x(value); }
  XMAS93_FILTER_SSE41_OP Halves Split(Vec v) { return {v, _mm_srli_epi64(v, 32)}; }
  XMAS93_FILTER_SSE41_OP Vec Join(Halves h) { return _mm_blend_epi16(h.even, _mm_slli_epi64(h.odd, 32), 0xCC); }
  // 64-bit lanes: the low 32 bits of each, sign-extended, multiplied; added; shifted.
  XMAS93_FILTER_SSE41_OP Vec MulLow32(Vec a, Vec b) { return _mm_mul_epi32(a, b); }
  XMAS93_FILTER_SSE41_OP Vec Add64(Vec a, Vec b) { return _mm_add_epi64(a, b); }
  template <int kBits>
  XMAS93_FILTER_SSE41_OP Vec ShiftRight64(Vec a) {
    return _mm_srli_epi64(a, kBits);
  }
  // 32-bit lanes.
  XMAS93_FILTER_SSE41_OP Vec Add32(Vec a, Vec b) { return _mm_add_epi32(a, b); }
  template <int kBits>
  XMAS93_FILTER_SSE41_OP Vec ShiftLeft32(Vec a) {
    return _mm_slli_epi32(a, kBits);
  }
  template <int kBits>
  XMAS93_FILTER_SSE41_OP Vec ShiftRightSigned32(Vec a) {
    return _mm_srai_epi32(a, kBits);
  }

  // Rows of four 32-bit values become columns.
  XMAS93_FILTER_SSE41_OP void Transpose(Vec (&r)[kLanes]) {
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi32(r[2], r[3]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(t0, t2);
    r[1] = _mm_unpackhi_epi64(t0, t2);
    r[2] = _mm_unpacklo_epi64(t1, t3);
    r[3] = _mm_unpackhi_epi64(t1, t3);
  }

  // Four levels (not yet clamped) to four frames, clamped by the saturating pack, both sides alike.
  XMAS93_FILTER_SSE41_OP void StoreFrames(std::int16_t* stereo, Vec levels) {
    const __m128i packed = _mm_packs_epi32(levels, levels);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stereo), _mm_unpacklo_epi16(packed, packed));
  }
};

#ifdef XMAS93_FILTER_AVX2
struct Avx2FilterOps {
  using Vec = __m256i;
  static constexpr std::size_t kLanes = 8;
  struct Halves {
    Vec even, odd;
  };

  XMAS93_FILTER_AVX2_OP Vec Load(const std::int32_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }
  XMAS93_FILTER_AVX2_OP void Store(std::int32_t* at, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); }
  XMAS93_FILTER_AVX2_OP Vec Splat32(std::int32_t value) { return _mm256_set1_epi32(value); }
  XMAS93_FILTER_AVX2_OP Vec Splat64(std::int64_t value) { return _mm256_set1_epi64x(value); }
  XMAS93_FILTER_AVX2_OP Halves Split(Vec v) { return {v, _mm256_srli_epi64(v, 32)}; }
  XMAS93_FILTER_AVX2_OP Vec Join(Halves h) { return _mm256_blend_epi32(h.even, _mm256_slli_epi64(h.odd, 32), 0xAA); }
  XMAS93_FILTER_AVX2_OP Vec MulLow32(Vec a, Vec b) { return _mm256_mul_epi32(a, b); }
  XMAS93_FILTER_AVX2_OP Vec Add64(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
  template <int kBits>
  XMAS93_FILTER_AVX2_OP Vec ShiftRight64(Vec a) {
    return _mm256_srli_epi64(a, kBits);
  }
  XMAS93_FILTER_AVX2_OP Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
  template <int kBits>
  XMAS93_FILTER_AVX2_OP Vec ShiftLeft32(Vec a) {
    return _mm256_slli_epi32(a, kBits);
  }
  template <int kBits>
  XMAS93_FILTER_AVX2_OP Vec ShiftRightSigned32(Vec a) {
    return _mm256_srai_epi32(a, kBits);
  }

  // Rows of eight 32-bit values become columns: 4x4 within each 128-bit half, then the halves
  // swapped across.
  XMAS93_FILTER_AVX2_OP void Transpose(Vec (&r)[kLanes]) {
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

  // Eight levels to eight frames: the in-lane pack puts levels 0-3 and 4-7 in the low 64 bits
  // of each half, which the permute brings together.
  XMAS93_FILTER_AVX2_OP void StoreFrames(std::int16_t* stereo, Vec levels) {
    const __m128i packed = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packs_epi32(levels, levels), 0xD8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stereo),
                        _mm256_set_m128i(_mm_unpackhi_epi16(packed, packed), _mm_unpacklo_epi16(packed, packed)));
  }
};
#endif

}  // namespace target::audio

#endif
