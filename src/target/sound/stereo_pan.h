// Panning of the channels: L R R L for each group of four (the Amiga's channels 1 and 4 on the
// left, 2 and 3 on the right, and so on for the trackers with more), mixed straight into the
// two sides' sums and packed to 16-bit stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "target/sound/paula_voice.h"

namespace target::sound {

constexpr bool PlaysOnLeft(int channel) {
  const int inGroup = channel % 4;
  return inGroup == 0 || inGroup == 3;
}

// How much of a side's own channels it keeps, and how much of the far side's it takes, in
// 1/128ths: own + other = 256, so a full side (two channels) fills the 16-bit range.
// separationPercent 100 keeps the hard left/right, 0 folds both sides to mono; values outside
// 0..100 are clamped.
struct StereoShares {
  int own;
  int other;
};
StereoShares SharesFor(int separationPercent);

// More than four channels share the 16-bit range: the sums drop a bit for each doubling of the
// groups of four, so that every channel at full scale fits as four do. 0 up to four channels,
// 1 up to eight, 2 up to sixteen, 3 up to thirty-two.
int HeadroomBits(std::size_t channels);

// Mixes `frames` frames of the voices (levels 0..256 each) into interleaved 16-bit stereo.
// kSum: each side's sum of sample * volume * level * share, >> 15. kEachVoice: each voice
// rounded to kChannelFullScale's scale, the sides summed, then (own side * own + far side *
// other) >> 7. Either saturates at the 16-bit limits, which a side of two full channels reaches.
// left and right hold `frames` sums each, as scratch.
void MixToStereo(std::span<PaulaVoice* const> voices, std::span<const int> levels, std::span<const std::int8_t> memory,
                 std::size_t frames, int rate, Interpolation interpolation, Rounding rounding, StereoShares shares,
                 std::int32_t* left, std::int32_t* right, std::int16_t* out);

}  // namespace target::sound
