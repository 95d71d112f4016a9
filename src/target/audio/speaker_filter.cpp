#include "target/audio/speaker_filter.h"

#include <cmath>
#include <numbers>

namespace target::audio {

SpeakerLowPass::SpeakerLowPass(int rateHz)
    : coefficient_(static_cast<std::int32_t>(std::lround(
          (1.0 - std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz)) * (1 << kCoefficientBits)))) {}

void SpeakerLowPass::Process(std::int16_t* stereo, std::size_t frames) {
  Pass pass = Begin(stereo);
  End(pass, stereo + 2 * frames);
}

}  // namespace target::audio
