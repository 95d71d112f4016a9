// The one stream every device ends in: what the host's audio device (or the WAV file) gets.
#pragma once

namespace target {

inline constexpr int kHostAudioRate = 48'000;  // Hz; 16-bit signed stereo, interleaved
inline constexpr int kHostAudioChannels = 2;

}  // namespace target
