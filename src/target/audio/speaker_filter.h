// The PC speaker's sound: a small cone behind a grille cannot follow the pulse train's edges,
// so what reaches the ear is soft and dull. Two cascaded one-pole low-passes at the host rate,
// in integers so every run sounds the same to the bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace target::audio {

class SpeakerLowPass {
 public:
  // Corner of each pole; two of them give a gentle 12 dB/octave roll-off above it.
  static constexpr int kCornerHz = 3'200;

  explicit SpeakerLowPass(int rateHz);
  // Filters interleaved stereo frames of a mono signal in place; both sides get the result.
  void Process(std::int16_t* stereo, std::size_t frames);

 private:
  static constexpr int kCoefficientBits = 16;
  static constexpr int kStateFractionBits = 8;  // keeps quiet tails from sticking
  std::int32_t coefficient_;                    // 1 - exp(-2 pi fc / fs), Q16
  std::int32_t first_ = 0;
  std::int32_t second_ = 0;
};

}  // namespace target::audio
