#include "target/audio/speaker_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace target::audio {

SpeakerLowPass::SpeakerLowPass(int rateHz)
    : coefficient_(static_cast<std::int32_t>(std::lround(
          (1.0 - std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz)) * (1 << kCoefficientBits)))) {}

void SpeakerLowPass::Process(std::int16_t* stereo, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    for (int side = 0; side < 2; ++side) {
      std::int16_t& sample = stereo[2 * i + static_cast<std::size_t>(side)];
      const std::int32_t in = static_cast<std::int32_t>(sample) * (1 << kStateFractionBits);
      first_[side] += static_cast<std::int32_t>(
          (static_cast<std::int64_t>(in - first_[side]) * coefficient_) >> kCoefficientBits);
      second_[side] += static_cast<std::int32_t>(
          (static_cast<std::int64_t>(first_[side] - second_[side]) * coefficient_) >> kCoefficientBits);
      const std::int32_t rounded = (second_[side] + (1 << (kStateFractionBits - 1))) >> kStateFractionBits;
      sample = static_cast<std::int16_t>(std::clamp(rounded, -32768, 32767));
    }
  }
}

}  // namespace target::audio
