// The vector operations the group mix (paula_voice_groups.inc) is written over, one set per
// instruction set: SSE4.1's 128-bit registers (four 32-bit lanes; in the web page the compiler
// maps the same intrinsics onto WebAssembly's 128-bit SIMD) and AVX2's 256-bit ones (eight).
// Each set names its register `Vec` and gives the handful of operations the mix needs on it,
// as 32-bit lanes or as 16-bit words; the sixteen sample bytes a group fetches stay in one
// 128-bit register in either (`Bytes`), picked out of the sample window with one shuffle.
// Only paula_voice.cpp includes this.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
// Built for any x86 CPU: the group mix is compiled for SSE4.1, and for AVX2's 256-bit vectors,
// each used where the CPU has it.
#define XMAS93_GROUP_MIX 1
#define XMAS93_SSE41 __attribute__((target("sse4.1")))
#define XMAS93_AVX2 __attribute__((target("avx2")))
#define XMAS93_SSE41_OP __attribute__((target("sse4.1"), always_inline)) static inline
#define XMAS93_AVX2_OP __attribute__((target("avx2"), always_inline)) static inline
#include <immintrin.h>
#elif defined(__wasm_simd128__) && defined(__SSE4_1__)
// The web page: the compiler maps the same intrinsics onto WebAssembly's 128-bit SIMD.
#define XMAS93_GROUP_MIX 1
#define XMAS93_SSE41
#define XMAS93_SSE41_OP __attribute__((always_inline)) static inline
#include <smmintrin.h>
#endif

#ifdef XMAS93_GROUP_MIX

namespace target::sound {

// Sixteen sample bytes: the window a group reads and the picks that choose each frame's byte
// in it. Both instruction sets work on these in 128 bits (pshufb has no lane crossing in 256).
struct ByteOps {
  using Bytes = __m128i;
  XMAS93_SSE41_OP Bytes Window(const std::int8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  XMAS93_SSE41_OP Bytes SplatByte(std::int8_t value) { return _mm_set1_epi8(value); }
  // byte k of the result = window[picks[k]], for picks 0..15.
  XMAS93_SSE41_OP Bytes Pick(Bytes window, Bytes picks) { return _mm_shuffle_epi8(window, picks); }
  // Where a mask byte is 0xFF the byte comes from `replacement`.
  XMAS93_SSE41_OP Bytes Replace(Bytes bytes, Bytes replacement, Bytes mask) {
    return _mm_blendv_epi8(bytes, replacement, mask);
  }
};

struct Sse41Lanes : ByteOps {
  using Vec = __m128i;
  static constexpr int kLanes = 4;  // 32-bit lanes a Vec holds

  XMAS93_SSE41_OP Vec Splat(std::uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
  XMAS93_SSE41_OP Vec LoadAligned(const std::uint32_t* at) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
  }
  XMAS93_SSE41_OP Vec Load(const std::int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  XMAS93_SSE41_OP void Store(std::int32_t* at, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
  XMAS93_SSE41_OP Vec Add(Vec a, Vec b) { return _mm_add_epi32(a, b); }
  XMAS93_SSE41_OP Vec Sub(Vec a, Vec b) { return _mm_sub_epi32(a, b); }
  XMAS93_SSE41_OP Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
  XMAS93_SSE41_OP Vec Greater(Vec a, Vec b) { return _mm_cmpgt_epi32(a, b); }  // signed; -1 where true
  XMAS93_SSE41_OP Vec MulLow(Vec a, Vec b) { return _mm_mullo_epi32(a, b); }
  template <int kBits>
  XMAS93_SSE41_OP Vec ShiftRight(Vec a) {
    return _mm_srai_epi32(a, kBits);
  }
  // Per 32-bit lane: low word * low word + high word * high word (pmaddwd).
  XMAS93_SSE41_OP Vec MulAddPairs(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
  // Per lane (256, fraction): the fraction is the position's top byte, which shifted down by 8
  // lands in the upper word's low byte.
  XMAS93_SSE41_OP Vec InterpolationWeights(Vec positions) {
    return _mm_blend_epi16(_mm_set1_epi32(256), _mm_srli_epi32(positions, 8), 0xAA);
  }

  // 16-bit words.
  XMAS93_SSE41_OP Vec SubWords(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
  XMAS93_SSE41_OP Vec WordsTimes256(Vec a) { return _mm_slli_epi16(a, 8); }
  // (a0, b0, a1, b1, ...) from the lower half of each 128-bit lane, and from the upper half.
  XMAS93_SSE41_OP Vec InterleaveLow(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
  XMAS93_SSE41_OP Vec InterleaveHigh(Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }

  // Sixteen 32-bit lanes (four Vecs, frames 0-15 in order) narrowed to sixteen bytes in the
  // same order (the window's indices 0..15 and compare masks of -1 fit a signed byte); and
  // sixteen bytes sign-extended back to words, frames 0-7 and 8-15: InterleaveLow/High of
  // words[m] then give frames 8m to 8m+3 and 8m+4 to 8m+7.
  XMAS93_SSE41_OP Bytes Narrow(const Vec (&lanes)[4]) {
    return _mm_packs_epi16(_mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
  }
  XMAS93_SSE41_OP void Widen(Bytes bytes, Vec (&words)[2]) {
    words[0] = _mm_cvtepi8_epi16(bytes);
    words[1] = _mm_cvtepi8_epi16(_mm_srli_si128(bytes, 8));
  }
};

#ifdef XMAS93_AVX2
struct Avx2Lanes : ByteOps {
  using Vec = __m256i;
  static constexpr int kLanes = 8;

  XMAS93_AVX2_OP Vec Splat(std::uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }
  XMAS93_AVX2_OP Vec LoadAligned(const std::uint32_t* at) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
  }
  XMAS93_AVX2_OP Vec Load(const std::int32_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  XMAS93_AVX2_OP void Store(std::int32_t* at, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); }
  XMAS93_AVX2_OP Vec Add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
  XMAS93_AVX2_OP Vec Sub(Vec a, Vec b) { return _mm256_sub_epi32(a, b); }
  XMAS93_AVX2_OP Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
  XMAS93_AVX2_OP Vec Greater(Vec a, Vec b) { return _mm256_cmpgt_epi32(a, b); }
  XMAS93_AVX2_OP Vec MulLow(Vec a, Vec b) { return _mm256_mullo_epi32(a, b); }
  template <int kBits>
  XMAS93_AVX2_OP Vec ShiftRight(Vec a) {
    return _mm256_srai_epi32(a, kBits);
  }
  XMAS93_AVX2_OP Vec MulAddPairs(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
  XMAS93_AVX2_OP Vec InterpolationWeights(Vec positions) {
    return _mm256_blend_epi16(_mm256_set1_epi32(256), _mm256_srli_epi32(positions, 8), 0xAA);
  }

  XMAS93_AVX2_OP Vec SubWords(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
  XMAS93_AVX2_OP Vec WordsTimes256(Vec a) { return _mm256_slli_epi16(a, 8); }
  XMAS93_AVX2_OP Vec InterleaveLow(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
  XMAS93_AVX2_OP Vec InterleaveHigh(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }

  // 256-bit packs and unpacks work within each 128-bit half, so the bytes come out of Narrow in
  // the order 0-3, 8-11, 4-7, 12-15 (vpackssdw puts lanes 0-3 of both inputs in the low half);
  // sign-extended to sixteen words in that order, InterleaveLow takes words 0-3 of each half
  // (frames 0-3 and 4-7) and InterleaveHigh words 4-7 (frames 8-15): frames in order again.
  XMAS93_AVX2_OP Bytes Narrow(const Vec (&lanes)[2]) {
    const __m256i words = _mm256_packs_epi32(lanes[0], lanes[1]);
    return _mm_packs_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
  }
  XMAS93_AVX2_OP void Widen(Bytes bytes, Vec (&words)[1]) { words[0] = _mm256_cvtepi8_epi16(bytes); }
};
#endif

}  // namespace target::sound

#endif
