#include "target/sound/stereo_pan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace target::sound {
namespace {

// Sums >> 15, saturated to 16 bits and interleaved.
void PackSums(const std::int32_t* left, const std::int32_t* right, std::size_t frames, std::int16_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Eight frames at a time where the CPU packs with saturation: shift, pack each side, then
  // interleave the two.
  for (; i + 8 <= frames; i += 8) {
    const __m128i l0 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i)), 15);
    const __m128i l1 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i + 4)), 15);
    const __m128i r0 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i)), 15);
    const __m128i r1 = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i + 4)), 15);
    const __m128i l = _mm_packs_epi32(l0, l1);
    const __m128i r = _mm_packs_epi32(r0, r1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(l, r));
  }
#endif
  for (; i < frames; ++i) {
    out[2 * i] = static_cast<std::int16_t>(std::clamp(left[i] >> 15, -32768, 32767));
    out[2 * i + 1] = static_cast<std::int16_t>(std::clamp(right[i] >> 15, -32768, 32767));
  }
}

std::int16_t Saturate(std::int32_t value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

// Sides of voices rounded each on its own, panned: (own * own share + far * other share) >> shift.
void PackPanned(const std::int32_t* left, const std::int32_t* right, std::size_t frames, StereoShares shares,
                int shift, std::int16_t* out) {
  std::size_t i = 0;
  if (shares.other == 0) {
    // Hard left and right, the share 256: (side << 8) >> shift, as (side << 1) >> (shift - 7).
#if defined(__SSE2__)
    const __m128i count = _mm_cvtsi32_si128(shift - 7);
    for (; i + 8 <= frames; i += 8) {
      auto side = [&](const std::int32_t* at) {
        return _mm_sra_epi32(_mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), 1), count);
      };
      const __m128i l = _mm_packs_epi32(side(left + i), side(left + i + 4));
      const __m128i r = _mm_packs_epi32(side(right + i), side(right + i + 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(l, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(l, r));
    }
#endif
    for (; i < frames; ++i) {
      out[2 * i] = Saturate((left[i] * shares.own) >> shift);
      out[2 * i + 1] = Saturate((right[i] * shares.own) >> shift);
    }
    return;
  }
  for (; i < frames; ++i) {
    out[2 * i] = Saturate((left[i] * shares.own + right[i] * shares.other) >> shift);
    out[2 * i + 1] = Saturate((right[i] * shares.own + left[i] * shares.other) >> shift);
  }
}

// Both sides the same: the sum of every voice times the share of 128, shifted, twice.
void PackFolded(const std::int32_t* sum, std::size_t frames, int shift, std::int16_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i count = _mm_cvtsi32_si128(shift - 7);
  for (; i + 8 <= frames; i += 8) {
    const __m128i s0 = _mm_sra_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + i)), count);
    const __m128i s1 = _mm_sra_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + i + 4)), count);
    const __m128i both = _mm_packs_epi32(s0, s1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(both, both));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(both, both));
  }
#endif
  for (; i < frames; ++i) out[2 * i] = out[2 * i + 1] = Saturate((sum[i] * 128) >> shift);
}

}  // namespace

int HeadroomBits(std::size_t channels) {
  int bits = 0;
  for (std::size_t groups = (channels + 3) / 4; groups > 1; groups = (groups + 1) / 2) ++bits;
  return bits;
}

StereoShares SharesFor(int separationPercent) {
  // Each side keeps (100 + s) / 200 of its own channels and takes (100 - s) / 200 of the
  // other's, times 2; in 1/128ths that is exact at 0 and 100 % and keeps sums in 32 bits.
  const int separation = std::clamp(separationPercent, 0, 100);
  const int own = (100 + separation) * 128 / 100;
  return {own, 256 - own};
}

void MixToStereo(std::span<PaulaVoice* const> voices, std::span<const int> levels, std::span<const std::int8_t> memory,
                 std::size_t frames, int rate, Interpolation interpolation, Rounding rounding, StereoShares shares,
                 std::int32_t* left, std::int32_t* right, std::int16_t* out) {
  const int headroom = HeadroomBits(voices.size());
  if (rounding == Rounding::kEachVoice) {
    // The voices at their levels alone; the shares come in when the sides are packed. Folded to
    // mono, both sides take the same share of each: one sum serves them.
    const bool folded = shares.own == shares.other;
    bool leftWritten = false, rightWritten = false;
    for (std::size_t c = 0; c < voices.size(); ++c) {
      const bool onLeft = folded || PlaysOnLeft(static_cast<int>(c));
      bool& written = onLeft ? leftWritten : rightWritten;
      voices[c]->MixAdd(memory, onLeft ? left : right, onLeft ? right : left, frames, rate, interpolation, rounding,
                        levels[c], 0, !written);
      written = true;
    }
    if (folded) return PackFolded(left, frames, 7 + headroom, out);
    if (!rightWritten) std::fill_n(right, frames, 0);
    return PackPanned(left, right, frames, shares, 7 + headroom, out);
  }
  // With the voices' sample * volume * level (up to 2^21) and a share in 1/128ths, 15 bits are
  // left to shift off, and four voices at full scale still fit in 32 bits; more of them drop
  // their headroom from the gains.
  // The first voice on each side writes it, the others add to it. With a share for the far
  // side, a voice must not add to a side before its first voice has written it, so then both
  // sides start cleared.
  const bool share = shares.other != 0;
  if (share) {
    std::fill_n(left, frames, 0);
    std::fill_n(right, frames, 0);
  }
  bool leftWritten = share, rightWritten = share;
  for (std::size_t c = 0; c < voices.size(); ++c) {
    const bool onLeft = PlaysOnLeft(static_cast<int>(c));
    bool& written = onLeft ? leftWritten : rightWritten;
    voices[c]->MixAdd(memory, onLeft ? left : right, onLeft ? right : left, frames, rate, interpolation, rounding,
                      (levels[c] * shares.own) >> headroom, (levels[c] * shares.other) >> headroom, !written);
    written = true;
  }
  if (!rightWritten) std::fill_n(right, frames, 0);
  PackSums(left, right, frames, out);
}

}  // namespace target::sound
