/*
 * Cuts a buffer into pieces of at most 1,024 frames and filters each in vector lanes or sample by
 * sample, the filter's state carrying over from piece to piece.
 */
#include "target/audio/speaker_filter.h"

#include <cmath>
#include <numbers>

namespace target::audio {

SpeakerLowPass::SpeakerLowPass(int rateHz)
    : coefficient_(static_cast<std::int32_t>(std::lround(
          (1.0 - std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz)) * (1 << kCoefficientBits)))) {}

void SpeakerLowPass::Process(std::int16_t* stereo, std::size_t frames) {
  while (frames > 0) {
    // 1,100 frames go as 1,024 and then 76, too few for lanes.
    const std::size_t n = std::min(frames, kMaxLaneFrames);
    if (FiltersInLanes(n))
      ProcessInLanes(stereo, n);
    else
      ProcessInOrder(stereo, n);
    stereo += 2 * n;
    frames -= n;
  }
}

}  // namespace target::audio
