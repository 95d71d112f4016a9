#include "target/audio/speaker_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace target::audio {

SpeakerLowPass::SpeakerLowPass(int rateHz)
    : coefficient_(static_cast<std::int32_t>(std::lround(
          (1.0 - std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz)) * (1 << kCoefficientBits)))) {}

void SpeakerLowPass::Process(std::int16_t* stereo, std::size_t frames) {
  // The speaker is one cone: filter the left side and give both sides the result.
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int32_t in = static_cast<std::int32_t>(stereo[2 * i]) * (1 << kStateFractionBits);
    first_ += static_cast<std::int32_t>((static_cast<std::int64_t>(in - first_) * coefficient_) >> kCoefficientBits);
    second_ += static_cast<std::int32_t>(
        (static_cast<std::int64_t>(first_ - second_) * coefficient_) >> kCoefficientBits);
    const std::int32_t rounded = (second_ + (1 << (kStateFractionBits - 1))) >> kStateFractionBits;
    stereo[2 * i] = stereo[2 * i + 1] = static_cast<std::int16_t>(std::clamp(rounded, -32768, 32767));
  }
}

}  // namespace target::audio
