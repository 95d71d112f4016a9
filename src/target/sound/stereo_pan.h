// Amiga panning of the four channels: 1 and 4 on the left, 2 and 3 on the right.
#pragma once

#include <cstddef>
#include <cstdint>

namespace target::sound {

// Interleaved 16-bit stereo from RenderChannels' output. separationPercent 100 keeps the Amiga's
// hard left/right, 0 folds both sides to mono; values outside 0..100 are clamped. A side at
// full scale (two channels at kChannelFullScale) reaches the 16-bit limit; louder is clipped.
void PanToStereo(const std::int32_t* channels, std::size_t frames, int separationPercent,
                 std::int16_t* stereoOut);

}  // namespace target::sound
