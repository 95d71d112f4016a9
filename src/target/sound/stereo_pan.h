// Amiga panning of the four channels: 1 and 4 on the left, 2 and 3 on the right.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "target/sound/paula_voice.h"

namespace target::sound {

// How much of a side's own channels it keeps, and how much of the far side's it takes, in
// 1/128ths: own + other = 256, so a full side (two channels) fills the 16-bit range.
// separationPercent 100 keeps the Amiga's hard left/right, 0 folds both sides to mono; values
// outside 0..100 are clamped.
struct StereoShares {
  int own;
  int other;
};
StereoShares SharesFor(int separationPercent);

// Interleaved 16-bit stereo from RenderChannels' output. A side at full scale (two channels
// at kChannelFullScale) reaches the 16-bit limit; louder is clipped.
void PanToStereo(const std::int32_t* channels, std::size_t frames, int separationPercent,
                 std::int16_t* stereoOut);

// Mixes `frames` frames of the four voices straight into each side's sums of
// sample * volume * level * share (levels 0..256), which PackTo16 turns into output.
void MixToStereo(std::array<PaulaVoice*, 4> voices, const std::array<int, 4>& levels,
                 std::span<const std::int8_t> memory, std::size_t frames, int rate,
                 Interpolation interpolation, StereoShares shares, std::int32_t* left, std::int32_t* right);

// Sums >> 15, saturated to 16 bits and interleaved: MixToStereo's sums as output frames.
void PackTo16(const std::int32_t* left, const std::int32_t* right, std::size_t frames, std::int16_t* out);

}  // namespace target::sound
