#include "target/audio/speaker_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace target::audio {

SpeakerLowPass::SpeakerLowPass(int rateHz)
    : coefficient_(static_cast<std::int32_t>(std::lround(
          (1.0 - std::exp(-2.0 * std::numbers::pi * kCornerHz / rateHz)) * (1 << kCoefficientBits)))) {}

void SpeakerLowPass::Process(std::int16_t* stereo, std::size_t frames) {
  // The speaker is one cone: filter the left side and give both sides the result. Each pole is
  // state + ((in - state) * c >> 16), written as (state * (1 - c) + in * c) >> 16, the same to
  // the bit with one step less on the chain from one sample's state to the next.
  const std::int64_t c = coefficient_;
  const std::int64_t keep = (std::int64_t{1} << kCoefficientBits) - c;
  std::int64_t first = first_, second = second_;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int64_t in = std::int64_t{stereo[2 * i]} * (1 << kStateFractionBits);
    first = (first * keep + in * c) >> kCoefficientBits;
    second = (second * keep + first * c) >> kCoefficientBits;
    const auto rounded = static_cast<std::int32_t>((second + (1 << (kStateFractionBits - 1))) >> kStateFractionBits);
    stereo[2 * i] = stereo[2 * i + 1] = static_cast<std::int16_t>(std::clamp(rounded, -32768, 32767));
  }
  first_ = static_cast<std::int32_t>(first);
  second_ = static_cast<std::int32_t>(second);
}

}  // namespace target::audio
