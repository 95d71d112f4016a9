#include "target/sound/stereo_pan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace target::sound {

StereoShares SharesFor(int separationPercent) {
  // Each side keeps (100 + s) / 200 of its own channels and takes (100 - s) / 200 of the
  // other's, times 2; in 1/128ths that is exact at 0 and 100 % and keeps sums in 32 bits.
  const int separation = std::clamp(separationPercent, 0, 100);
  const int own = (100 + separation) * 128 / 100;
  return {own, 256 - own};
}

void PanToStereo(const std::int32_t* channels, std::size_t frames, int separationPercent,
                 std::int16_t* stereoOut) {
  const auto [own, other] = SharesFor(separationPercent);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int32_t left = channels[4 * i] + channels[4 * i + 3];
    const std::int32_t right = channels[4 * i + 1] + channels[4 * i + 2];
    const std::int32_t l = (left * own + right * other) >> 7;
    const std::int32_t r = (right * own + left * other) >> 7;
    stereoOut[2 * i] = static_cast<std::int16_t>(std::clamp(l, -32768, 32767));
    stereoOut[2 * i + 1] = static_cast<std::int16_t>(std::clamp(r, -32768, 32767));
  }
}

void MixToStereo(std::array<PaulaVoice*, 4> voices, const std::array<int, 4>& levels,
                 std::span<const std::int8_t> memory, std::size_t frames, int rate,
                 Interpolation interpolation, StereoShares shares, std::int32_t* left, std::int32_t* right) {
  // With the voices' sample * volume * level (up to 2^21) and a share in 1/128ths, 15 bits are
  // left to shift off, and four voices at full scale still fit in 32 bits.
  // Channels 1 and 2 come first and write their sides (1 left, 2 right); 4 and 3 add to them.
  // With a share for the far side, 1 must not add to the right before 2 has written it, so
  // then both sides start cleared.
  const bool share = shares.other != 0;
  if (share) {
    std::fill_n(left, frames, 0);
    std::fill_n(right, frames, 0);
  }
  for (int c : {0, 1, 3, 2}) {
    const bool onLeft = c == 0 || c == 3;
    const int level = levels[static_cast<std::size_t>(c)];
    voices[static_cast<std::size_t>(c)]->MixAdd(memory, onLeft ? left : right, onLeft ? right : left, frames, rate,
                                                interpolation, level * shares.own, level * shares.other,
                                                !share && c < 2);
  }
}

void PackTo16(const std::int32_t* left, const std::int32_t* right, std::size_t frames, std::int16_t* out) {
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

}  // namespace target::sound
