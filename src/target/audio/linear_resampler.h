// Device rate to host rate, stereo 16-bit, by linear interpolation in 32.32 fixed point.
//
// Why linear and not a windowed sinc: every device plays at or below the host rate, so this only
// ever upsamples and nothing folds back into the audible band. What linear interpolation leaves
// above the device's Nyquist frequency is a softened copy of the images a real DAC's staircase
// output carries, which is part of how these devices sound; a sinc would scrub that away, ring
// on the 8-bit steps and cost tens of multiplies per frame inside the audio callback. Integer
// arithmetic keeps every run identical to the bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace target::audio {

class LinearResampler {
 public:
  static constexpr std::size_t kInputBlockFrames = 64;  // one mixed block: 1.3 ms at 48 kHz, 9 ms at 7 kHz

  LinearResampler(int inRateHz, int outRateHz)
      : step_((static_cast<std::uint64_t>(inRateHz) << kFractionBits) /
              static_cast<std::uint64_t>(outRateHz)) {}

  // Writes `frames` interleaved stereo frames at the output rate. `fill(buffer, n)` must write
  // n interleaved stereo frames at the input rate; it is called in blocks of at most
  // kInputBlockFrames, only when more input is needed.
  template <typename Fill>
  void Render(std::int16_t* out, std::size_t frames, Fill&& fill) {
    for (std::size_t i = 0; i < frames; ++i) {
      while (phase_ >= kOne) {
        phase_ -= kOne;
        if (inputPos_ == inputCount_) {
          fill(input_.data(), kInputBlockFrames);
          inputPos_ = 0;
          inputCount_ = kInputBlockFrames;
        }
        for (int c = 0; c < 2; ++c) {
          previous_[c] = current_[c];
          current_[c] = input_[2 * inputPos_ + static_cast<std::size_t>(c)];
        }
        ++inputPos_;
      }
      const auto weight = static_cast<std::int32_t>(phase_ >> (kFractionBits - kWeightBits));
      for (int c = 0; c < 2; ++c) {
        const std::int32_t a = previous_[c], b = current_[c];
        out[2 * i + static_cast<std::size_t>(c)] =
            static_cast<std::int16_t>(a + (((b - a) * weight) >> kWeightBits));
      }
      phase_ += step_;
    }
  }

 private:
  static constexpr int kFractionBits = 32;
  static constexpr int kWeightBits = 15;  // (b - a) * weight stays within 32 bits
  static constexpr std::uint64_t kOne = std::uint64_t{1} << kFractionBits;

  std::uint64_t step_;
  std::uint64_t phase_ = kOne;  // take the first input frame before the first output
  std::int32_t previous_[2] = {0, 0};
  std::int32_t current_[2] = {0, 0};
  std::array<std::int16_t, 2 * kInputBlockFrames> input_{};
  std::size_t inputPos_ = 0;
  std::size_t inputCount_ = 0;
};

}  // namespace target::audio
