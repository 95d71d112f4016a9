#include "target/sound/paula_voice.h"

#include <algorithm>

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
// Built for any x86 CPU: the group mix is compiled for SSE4.1, and for AVX2's 256-bit vectors,
// each used where the CPU has it.
#define XMAS93_GROUP_MIX 1
#define XMAS93_SSE41 __attribute__((target("sse4.1")))
#define XMAS93_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#elif defined(__wasm_simd128__) && defined(__SSE4_1__)
// The web page: the compiler maps the same intrinsics onto WebAssembly's 128-bit SIMD.
#define XMAS93_GROUP_MIX 1
#define XMAS93_SSE41
#include <smmintrin.h>
#endif

namespace target::sound {
namespace {

std::atomic<bool> groupMixAllowed{true};
std::atomic<bool> wideGroupMixAllowed{true};

// One stretch of a block, to the block's end or the end of the request: the loops below
// run without a branch per sample, the gain fixed for the whole stretch.
struct Stretch {
  const std::int8_t* block;
  std::uint32_t bytes;  // the block's length
  std::uint64_t position;
  std::uint64_t step;
  std::size_t frames;
  std::int8_t after;  // the byte that follows the block's last one (linear only)
  std::size_t readable;  // bytes of sample memory from the block's start on
};

inline int LinearSample(const Stretch& s, std::uint64_t position) {
  const std::uint64_t index = position >> 32;
  const int s0 = s.block[index];
  const int s1 = index + 1 < s.bytes ? s.block[index + 1] : s.after;
  const int fraction = static_cast<int>((position >> 24) & 0xFF);
  return s0 * 256 + (s1 - s0) * fraction;  // sample * 256
}

#ifdef XMAS93_GROUP_MIX

// Sixteen frames at a time with SSE4.1, for as long as a group's samples lie in one 16-byte
// window (a step under one byte a frame: the usual case at common rates) and, interpolating,
// the next bytes are still the block's. The byte shuffle picks each frame's sample out of the
// window; the arithmetic is the scalar loop's, so the sums are the same to the bit.
// Returns the frames done; `position` moves on by them.
template <Interpolation kMode, bool kBothSides, bool kStore, int kShift>
XMAS93_SSE41 inline void AddFour(__m128i value, __m128i ownGain, __m128i otherGain, std::int32_t* own, std::int32_t* other) {
  // Nearest: `value` is (sample, sample * 256) pairs and the gains (gain & 255, gain >> 8),
  // so one multiply-add makes sample * gain; linear: `value` is the interpolated sample.
  __m128i mine = kMode == Interpolation::kNearest ? _mm_madd_epi16(value, ownGain) : _mm_mullo_epi32(value, ownGain);
  if constexpr (kShift != 0) mine = _mm_srai_epi32(mine, kShift);
  if constexpr (kStore) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(own), mine);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(own), _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(own)), mine));
  }
  if constexpr (kBothSides) {
    __m128i theirs =
        kMode == Interpolation::kNearest ? _mm_madd_epi16(value, otherGain) : _mm_mullo_epi32(value, otherGain);
    if constexpr (kShift != 0) theirs = _mm_srai_epi32(theirs, kShift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(other),
                     _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(other)), theirs));
  }
}

template <Interpolation kMode, bool kBothSides, bool kStore, int kShift>
XMAS93_SSE41 std::size_t AddGroups(const Stretch& s, std::int32_t* own, std::int32_t* other, int ownGain, int otherGain,
                                   std::uint64_t& positionInOut) {
  constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
  if (s.step >= kOne) return 0;
  // k steps = whole bytes + a 32-bit fraction, for the 16 frames of a group: a frame's byte in
  // the window is the whole part plus the carry out of fraction + position's fraction.
  alignas(16) std::uint32_t whole[16], part[16];
  for (std::uint32_t k = 0; k < 16; ++k) {
    const std::uint64_t advance = k * s.step;
    whole[k] = static_cast<std::uint32_t>(advance >> 32);
    part[k] = static_cast<std::uint32_t>(advance);
  }
  const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i w0 = _mm_load_si128(reinterpret_cast<const __m128i*>(whole));
  const __m128i w1 = _mm_load_si128(reinterpret_cast<const __m128i*>(whole + 4));
  const __m128i w2 = _mm_load_si128(reinterpret_cast<const __m128i*>(whole + 8));
  const __m128i w3 = _mm_load_si128(reinterpret_cast<const __m128i*>(whole + 12));
  const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(part));
  const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(part + 4));
  const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(part + 8));
  const __m128i p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(part + 12));
  // fraction + part carries exactly when fraction > ~part; both biased by the sign bit so that
  // a signed compare orders them as unsigned.
  const __m128i c0 = _mm_xor_si128(_mm_andnot_si128(p0, _mm_set1_epi32(-1)), sign);
  const __m128i c1 = _mm_xor_si128(_mm_andnot_si128(p1, _mm_set1_epi32(-1)), sign);
  const __m128i c2 = _mm_xor_si128(_mm_andnot_si128(p2, _mm_set1_epi32(-1)), sign);
  const __m128i c3 = _mm_xor_si128(_mm_andnot_si128(p3, _mm_set1_epi32(-1)), sign);
  const bool nearest = kMode == Interpolation::kNearest;
  const __m128i ownG = nearest ? _mm_set1_epi32((ownGain & 0xFF) | ((ownGain >> 8) << 16)) : _mm_set1_epi32(ownGain);
  const __m128i otherG =
      nearest ? _mm_set1_epi32((otherGain & 0xFF) | ((otherGain >> 8) << 16)) : _mm_set1_epi32(otherGain);
  const __m128i k256 = _mm_set1_epi32(256);
  const std::uint64_t step = s.step, groupStep = 16 * s.step;
  const std::size_t readable = s.readable;
  const std::uint32_t bytes = s.bytes;
  const std::int8_t* const block = s.block;
  std::uint64_t position = positionInOut;
  const __m128i after = _mm_set1_epi8(s.after);
  constexpr std::size_t kWindow = kMode == Interpolation::kLinear ? 17 : 16;
  // The last group of a stretch may be partial: it is mixed whole into scratch sums and only
  // its own frames are taken over.
  alignas(16) std::int32_t scratchOwn[16], scratchOther[16];
  std::size_t i = 0;
  for (; i < s.frames; i += 16) {
    const std::uint64_t first = position >> 32;
    if (first + kWindow > readable) break;  // the window would run past sample memory
    const std::size_t count = std::min<std::size_t>(16, s.frames - i);
    const bool whole = count == 16;
    const __m128i fraction = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(position)));
    const __m128i fractionSigned = _mm_xor_si128(fraction, sign);
    const __m128i i0 = _mm_sub_epi32(w0, _mm_cmpgt_epi32(fractionSigned, c0));
    const __m128i i1 = _mm_sub_epi32(w1, _mm_cmpgt_epi32(fractionSigned, c1));
    const __m128i i2 = _mm_sub_epi32(w2, _mm_cmpgt_epi32(fractionSigned, c2));
    const __m128i i3 = _mm_sub_epi32(w3, _mm_cmpgt_epi32(fractionSigned, c3));
    const __m128i picks = _mm_packus_epi16(_mm_packs_epi32(i0, i1), _mm_packs_epi32(i2, i3));
    const __m128i s0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + first)), picks);
    const __m128i a0 = _mm_cvtepi8_epi16(s0), a1 = _mm_cvtepi8_epi16(_mm_srli_si128(s0, 8));
    std::int32_t* const o = whole ? own + i : scratchOwn;
    // One side only: `other` is null and nothing is added to it, so the scratch stands in.
    std::int32_t* const t = whole && kBothSides ? other + i : scratchOther;
    if (!whole) {
      std::fill_n(scratchOwn, 16, 0);
      std::fill_n(scratchOther, 16, 0);
    }
    if constexpr (kMode == Interpolation::kNearest) {
      const __m128i a0High = _mm_slli_epi16(a0, 8), a1High = _mm_slli_epi16(a1, 8);
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_unpacklo_epi16(a0, a0High), ownG, otherG, o, t);
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_unpackhi_epi16(a0, a0High), ownG, otherG, o + 4, t + 4);
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_unpacklo_epi16(a1, a1High), ownG, otherG, o + 8, t + 8);
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_unpackhi_epi16(a1, a1High), ownG, otherG, o + 12, t + 12);
    } else {
      // sample * 256 + (next - sample) * fraction, as LinearSample: one multiply-add of
      // (sample, next - sample) with (256, fraction), the fraction the top byte of each frame's
      // position.
      const __m128i f0 = _mm_add_epi32(p0, fraction), f1 = _mm_add_epi32(p1, fraction);
      const __m128i f2 = _mm_add_epi32(p2, fraction), f3 = _mm_add_epi32(p3, fraction);
      __m128i s1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + first + 1)), picks);
      if (first + 16 >= bytes) {
        // The block's last byte is in the window: it interpolates towards the byte after the block.
        const __m128i lastInWindow = _mm_set1_epi32(static_cast<int>(bytes) - 2 - static_cast<int>(first));
        const __m128i atEnd =
            _mm_packs_epi16(_mm_packs_epi32(_mm_cmpgt_epi32(i0, lastInWindow), _mm_cmpgt_epi32(i1, lastInWindow)),
                            _mm_packs_epi32(_mm_cmpgt_epi32(i2, lastInWindow), _mm_cmpgt_epi32(i3, lastInWindow)));
        s1 = _mm_blendv_epi8(s1, after, atEnd);
      }
      const __m128i d0 = _mm_sub_epi16(_mm_cvtepi8_epi16(s1), a0);
      const __m128i d1 = _mm_sub_epi16(_mm_cvtepi8_epi16(_mm_srli_si128(s1, 8)), a1);
      // The fraction is f's top byte; shifted down by 8 it lands in the upper half's low byte.
#define XMAS93_WEIGHTS(f) _mm_blend_epi16(k256, _mm_srli_epi32(f, 8), 0xAA)
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_madd_epi16(_mm_unpacklo_epi16(a0, d0), XMAS93_WEIGHTS(f0)), ownG, otherG, o, t);
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_madd_epi16(_mm_unpackhi_epi16(a0, d0), XMAS93_WEIGHTS(f1)), ownG, otherG, o + 4,
                                         t + 4);
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_madd_epi16(_mm_unpacklo_epi16(a1, d1), XMAS93_WEIGHTS(f2)), ownG, otherG, o + 8,
                                         t + 8);
      AddFour<kMode, kBothSides, kStore, kShift>(_mm_madd_epi16(_mm_unpackhi_epi16(a1, d1), XMAS93_WEIGHTS(f3)), ownG, otherG, o + 12,
                                         t + 12);
#undef XMAS93_WEIGHTS
    }
    if (!whole) {
      for (std::size_t j = 0; j < count; ++j) {
        if constexpr (kStore) {
          own[i + j] = scratchOwn[j];
        } else {
          own[i + j] += scratchOwn[j];
        }
        if constexpr (kBothSides) other[i + j] += scratchOther[j];
      }
      positionInOut = position + count * step;
      return s.frames;
    }
    position += groupStep;
  }
  positionInOut = position;
  return i;
}

#ifdef XMAS93_AVX2
// The group mix in 256-bit vectors: each of the sixteen frames' 32-bit sums takes half the
// instructions. The same arithmetic as AddGroups, so the same sums to the bit; only the order
// of the lanes differs. Eight frames' indices fill a vector (frames 0-7 and 8-15); packed
// within its halves they pick the samples in the order 0-3, 8-11, 4-7, 12-15, which is the
// order in which the 16-bit unpacks below leave frames 0-7 in one vector and 8-15 in the other.
template <Interpolation kMode, bool kBothSides, bool kStore, int kShift>
XMAS93_AVX2 inline __m256i Scaled(__m256i value, __m256i gain) {
  __m256i product =
      kMode == Interpolation::kNearest ? _mm256_madd_epi16(value, gain) : _mm256_mullo_epi32(value, gain);
  if constexpr (kShift != 0) product = _mm256_srai_epi32(product, kShift);
  return product;
}

template <Interpolation kMode, bool kBothSides, bool kStore, int kShift>
XMAS93_AVX2 inline void AddEight(__m256i value, __m256i ownGain, __m256i otherGain, std::int32_t* own,
                                 std::int32_t* other) {
  const __m256i mine = Scaled<kMode, kBothSides, kStore, kShift>(value, ownGain);
  if constexpr (kStore) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(own), mine);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(own),
                        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(own)), mine));
  }
  if constexpr (kBothSides) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(other),
                        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(other)),
                                         Scaled<kMode, kBothSides, kStore, kShift>(value, otherGain)));
  }
}

// Sixteen 16-bit lanes, packed within halves to bytes: lanes 0-3 and 8-11 of the result come
// from `low`, the rest from its upper half.
XMAS93_AVX2 inline __m128i PackHalves(__m256i words) {
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

template <Interpolation kMode, bool kBothSides, bool kStore, int kShift>
XMAS93_AVX2 std::size_t AddGroupsWide(const Stretch& s, std::int32_t* own, std::int32_t* other, int ownGain,
                                      int otherGain, std::uint64_t& positionInOut) {
  constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
  if (s.step >= kOne) return 0;
  alignas(32) std::uint32_t whole[16], part[16];
  for (std::uint32_t k = 0; k < 16; ++k) {
    const std::uint64_t advance = k * s.step;
    whole[k] = static_cast<std::uint32_t>(advance >> 32);
    part[k] = static_cast<std::uint32_t>(advance);
  }
  const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i w0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(whole));
  const __m256i w1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(whole + 8));
  const __m256i p0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(part));
  const __m256i p1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(part + 8));
  // fraction + part carries exactly when fraction > ~part (both sign-biased, as in AddGroups).
  const __m256i c0 = _mm256_xor_si256(_mm256_andnot_si256(p0, _mm256_set1_epi32(-1)), sign);
  const __m256i c1 = _mm256_xor_si256(_mm256_andnot_si256(p1, _mm256_set1_epi32(-1)), sign);
  const bool nearest = kMode == Interpolation::kNearest;
  const __m256i ownG =
      nearest ? _mm256_set1_epi32((ownGain & 0xFF) | ((ownGain >> 8) << 16)) : _mm256_set1_epi32(ownGain);
  const __m256i otherG =
      nearest ? _mm256_set1_epi32((otherGain & 0xFF) | ((otherGain >> 8) << 16)) : _mm256_set1_epi32(otherGain);
  const __m256i k256 = _mm256_set1_epi32(256);
  const std::uint64_t step = s.step, groupStep = 16 * s.step;
  const std::size_t readable = s.readable;
  const std::uint32_t bytes = s.bytes;
  const std::int8_t* const block = s.block;
  std::uint64_t position = positionInOut;
  const __m128i after = _mm_set1_epi8(s.after);
  constexpr std::size_t kWindow = kMode == Interpolation::kLinear ? 17 : 16;
  alignas(32) std::int32_t scratchOwn[16], scratchOther[16];
  std::size_t i = 0;
  for (; i < s.frames; i += 16) {
    const std::uint64_t first = position >> 32;
    if (first + kWindow > readable) break;  // the window would run past sample memory
    const std::size_t count = std::min<std::size_t>(16, s.frames - i);
    const bool whole16 = count == 16;
    const __m256i fraction = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(position)));
    const __m256i fractionSigned = _mm256_xor_si256(fraction, sign);
    const __m256i i0 = _mm256_sub_epi32(w0, _mm256_cmpgt_epi32(fractionSigned, c0));
    const __m256i i1 = _mm256_sub_epi32(w1, _mm256_cmpgt_epi32(fractionSigned, c1));
    const __m128i picks = PackHalves(_mm256_packs_epi32(i0, i1));
    const __m128i s0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + first)), picks);
    const __m256i a = _mm256_cvtepi8_epi16(s0);
    std::int32_t* const o = whole16 ? own + i : scratchOwn;
    std::int32_t* const t = whole16 && kBothSides ? other + i : scratchOther;
    if (!whole16) {
      std::fill_n(scratchOwn, 16, 0);
      std::fill_n(scratchOther, 16, 0);
    }
    if constexpr (kMode == Interpolation::kNearest) {
      const __m256i aHigh = _mm256_slli_epi16(a, 8);
      AddEight<kMode, kBothSides, kStore, kShift>(_mm256_unpacklo_epi16(a, aHigh), ownG, otherG, o, t);
      AddEight<kMode, kBothSides, kStore, kShift>(_mm256_unpackhi_epi16(a, aHigh), ownG, otherG, o + 8, t + 8);
    } else {
      __m128i s1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + first + 1)), picks);
      if (first + 16 >= bytes) {
        // The block's last byte is in the window: it interpolates towards the byte after the block.
        const __m256i lastInWindow = _mm256_set1_epi32(static_cast<int>(bytes) - 2 - static_cast<int>(first));
        const __m256i atEnd = _mm256_packs_epi32(_mm256_cmpgt_epi32(i0, lastInWindow), _mm256_cmpgt_epi32(i1, lastInWindow));
        s1 = _mm_blendv_epi8(s1, after,
                             _mm_packs_epi16(_mm256_castsi256_si128(atEnd), _mm256_extracti128_si256(atEnd, 1)));
      }
      const __m256i d = _mm256_sub_epi16(_mm256_cvtepi8_epi16(s1), a);
      const __m256i f0 = _mm256_add_epi32(p0, fraction), f1 = _mm256_add_epi32(p1, fraction);
      const __m256i weights0 = _mm256_blend_epi16(k256, _mm256_srli_epi32(f0, 8), 0xAA);
      const __m256i weights1 = _mm256_blend_epi16(k256, _mm256_srli_epi32(f1, 8), 0xAA);
      AddEight<kMode, kBothSides, kStore, kShift>(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, d), weights0), ownG,
                                                  otherG, o, t);
      AddEight<kMode, kBothSides, kStore, kShift>(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, d), weights1), ownG,
                                                  otherG, o + 8, t + 8);
    }
    if (!whole16) {
      for (std::size_t j = 0; j < count; ++j) {
        if constexpr (kStore) {
          own[i + j] = scratchOwn[j];
        } else {
          own[i + j] += scratchOwn[j];
        }
        if constexpr (kBothSides) other[i + j] += scratchOther[j];
      }
      positionInOut = position + count * step;
      return s.frames;
    }
    position += groupStep;
  }
  positionInOut = position;
  return i;
}
#endif

enum class GroupMix { kNone, kSse41, kAvx2 };

GroupMix GroupMixToUse() {
  if (!groupMixAllowed.load(std::memory_order_relaxed)) return GroupMix::kNone;
#if defined(__x86_64__) || defined(__i386__)
  static const bool haveSse41 = __builtin_cpu_supports("sse4.1");
  static const bool haveAvx2 = __builtin_cpu_supports("avx2");
  if (haveAvx2 && wideGroupMixAllowed.load(std::memory_order_relaxed)) return GroupMix::kAvx2;
  return haveSse41 ? GroupMix::kSse41 : GroupMix::kNone;
#else
  return GroupMix::kSse41;
#endif
}
#endif

// Adds (sample * gain) >> kShift into one side's sums, or into both with their own gains when
// the other side takes a share. kStore writes its side instead of adding to it (the first
// voice on a side).
template <Interpolation kMode, bool kBothSides, bool kStore, int kShift>
std::uint64_t AddStretch(const Stretch& s, std::int32_t* own, std::int32_t* other, int ownGain, int otherGain) {
  std::uint64_t position = s.position;
  std::size_t i = 0;
#ifdef XMAS93_GROUP_MIX
  switch (GroupMixToUse()) {
    case GroupMix::kNone:
      break;
    case GroupMix::kSse41:
      i = AddGroups<kMode, kBothSides, kStore, kShift>(s, own, other, ownGain, otherGain, position);
      break;
    case GroupMix::kAvx2:
#ifdef XMAS93_AVX2
      i = AddGroupsWide<kMode, kBothSides, kStore, kShift>(s, own, other, ownGain, otherGain, position);
#endif
      break;
  }
#endif
  if constexpr (kMode == Interpolation::kNearest && !kBothSides) {
    // The common case, four frames a step: four independent fetches keep the CPU busy while
    // the position moves on.
    const std::uint64_t step = s.step;
    for (; i + 4 <= s.frames; i += 4) {
      const int a = s.block[position >> 32];
      const int b = s.block[(position + step) >> 32];
      const int c = s.block[(position + 2 * step) >> 32];
      const int d = s.block[(position + 3 * step) >> 32];
      if constexpr (kStore) {
        own[i] = (a * ownGain) >> kShift;
        own[i + 1] = (b * ownGain) >> kShift;
        own[i + 2] = (c * ownGain) >> kShift;
        own[i + 3] = (d * ownGain) >> kShift;
      } else {
        own[i] += (a * ownGain) >> kShift;
        own[i + 1] += (b * ownGain) >> kShift;
        own[i + 2] += (c * ownGain) >> kShift;
        own[i + 3] += (d * ownGain) >> kShift;
      }
      position += 4 * step;
    }
  }
  for (; i < s.frames; ++i) {
    int sample;
    if constexpr (kMode == Interpolation::kNearest) {
      sample = s.block[position >> 32];
    } else {
      sample = LinearSample(s, position);  // * 256: the gains come in 256 times smaller
    }
    if constexpr (kStore) {
      own[i] = (sample * ownGain) >> kShift;
    } else {
      own[i] += (sample * ownGain) >> kShift;
    }
    if constexpr (kBothSides) other[i] += (sample * otherGain) >> kShift;
    position += s.step;
  }
  return position;
}

}  // namespace

void PaulaVoice::StartDma() {
  if (dmaOn_) return;
  dmaOn_ = true;
  latchPending_ = true;
  startPointer_ = pointer_;
  startWords_ = lengthWords_;
}

void PaulaVoice::Latch(std::uint32_t pointer, std::uint16_t words, std::size_t memorySize) {
  blockStart_ = pointer;
  const std::size_t available = blockStart_ < memorySize ? memorySize - blockStart_ : 0;
  blockBytes_ = static_cast<std::uint32_t>(std::min<std::size_t>(2u * words, available));
  // Tracker quirk: a one-word block is how the tracker parks a one-shot sample once it has
  // played: it loops two bytes that trackers keep silent. A zero length (an empty sample slot) parks it too,
  // and so does a block that starts beyond the sample memory a cut-short file left.
  idle_ = blockBytes_ <= 2;
}

template <typename StretchFn, typename SilenceFn>
void PaulaVoice::Walk(std::span<const std::int8_t> memory, std::size_t frames, int rate, StretchFn&& stretch,
                      SilenceFn&& silence) {
  if (latchPending_) {
    latchPending_ = false;
    Latch(startPointer_, startWords_, memory.size());
    position_ = 0;
  }
  if (!dmaOn_) return silence(0);
  if (idle_) {
    // Parked on a one-shot's end: the next block end (two bytes away) picks up whatever the
    // registers hold now.
    Latch(pointer_, lengthWords_, memory.size());
    position_ = 0;
    if (idle_) return silence(0);
  }
  // Period 0 stops the fetches: the DAC holds its last value. The step is worked out again
  // only when the period or the rate changed, a division saved on most mixes.
  if (period_ != stepPeriod_ || rate != stepRate_) {
    stepPeriod_ = period_;
    stepRate_ = rate;
    step_ = period_ == 0 ? 0
                         : (std::uint64_t{kPaulaClockHz} << 32) / (std::uint64_t{period_} * static_cast<std::uint64_t>(rate));
  }
  const std::uint64_t step = step_;
  std::size_t done = 0;
  while (done < frames) {
    const std::uint64_t end = std::uint64_t{blockBytes_} << 32;
    if (position_ >= end) {
      // End of block: the registers name the next one (the loop, or a swapped-in sample).
      position_ -= end;
      Latch(pointer_, lengthWords_, memory.size());
      if (idle_) {
        position_ = 0;
        return silence(done);
      }
      continue;
    }
    const std::size_t left = frames - done;
    const std::size_t count =
        step == 0 ? left : static_cast<std::size_t>(std::min<std::uint64_t>((end - position_ + step - 1) / step, left));
    const bool nextAudible = lengthWords_ > 1 && pointer_ < memory.size();
    const Stretch s{memory.data() + blockStart_, blockBytes_, position_, step, count,
                    nextAudible ? memory[pointer_] : std::int8_t{0}, memory.size() - blockStart_};
    position_ = stretch(s, done);
    done += count;
  }
}

void AllowGroupMix(bool allowed) { groupMixAllowed.store(allowed, std::memory_order_relaxed); }
void AllowWideGroupMix(bool allowed) { wideGroupMixAllowed.store(allowed, std::memory_order_relaxed); }

namespace {

// The stretch adder for one combination of the mix's choices, picked once per call.
using StretchAdder = std::uint64_t (*)(const Stretch&, std::int32_t*, std::int32_t*, int, int);

template <Interpolation kMode, int kShift>
StretchAdder PickAdder(bool store, bool bothSides) {
  if (store) return &AddStretch<kMode, false, true, kShift>;
  return bothSides ? &AddStretch<kMode, true, false, kShift> : &AddStretch<kMode, false, false, kShift>;
}

}  // namespace

void PaulaVoice::MixAdd(std::span<const std::int8_t> memory, std::int32_t* own, std::int32_t* other,
                        std::size_t frames, int rate, Interpolation interpolation, Rounding rounding, int ownLevel,
                        int otherLevel, bool overwriteOwn) {
  const bool linear = interpolation == Interpolation::kLinear;
  const bool eachVoice = rounding == Rounding::kEachVoice;
  // Linear samples carry 8 bits of fraction. Summed, the gains drop those 8 bits to stay in 32
  // bits; rounded on its own, each product drops them with the level's 8.
  const int gainShift = linear && !eachVoice ? 8 : 0;
  const int ownGain = (volume_ * ownLevel) >> gainShift;
  const int otherGain = (volume_ * otherLevel) >> gainShift;
  const bool store = overwriteOwn && otherGain == 0;
  auto silence = [&](std::size_t from) {
    if (!overwriteOwn) return;
    std::fill(own + from, own + frames, 0);
  };
  if (ownGain == 0 && otherGain == 0) {
    // Silent, but the DMA runs on: the voice must be where it would have been.
    Walk(memory, frames, rate, [](const Stretch& s, std::size_t) { return s.position + s.step * s.frames; }, [](std::size_t) {});
    return silence(0);
  }
  if (overwriteOwn && !store) {
    silence(0);  // both sides take a share: add onto a cleared side
  }
  const bool bothSides = otherGain != 0;
  const StretchAdder add = !eachVoice ? (linear ? PickAdder<Interpolation::kLinear, 0>(store, bothSides)
                                                : PickAdder<Interpolation::kNearest, 0>(store, bothSides))
                                      : (linear ? PickAdder<Interpolation::kLinear, 16>(store, bothSides)
                                                : PickAdder<Interpolation::kNearest, 8>(store, bothSides));
  Walk(
      memory, frames, rate,
      // A voice mixed to one side has no other side: no offset may be applied to its null.
      [&](const Stretch& s, std::size_t at) { return add(s, own + at, other ? other + at : nullptr, ownGain, otherGain); },
      [&](std::size_t from) {
        if (store) silence(from);
      });
}

}  // namespace target::sound
