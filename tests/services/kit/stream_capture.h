// Collects the kit's host stream as emulated time passes, and measures it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/test_machine.h"
#include "target/services/kit/kit.h"

namespace kit_testing {

inline constexpr int kLeft = 0, kRight = 1;

class StreamCapture {
 public:
  explicit StreamCapture(target::Machine& machine);
  ~StreamCapture();
  // Lets `seconds` of emulated time pass and collects everything due by then.
  void Play(double seconds);
  std::size_t frames() const { return samples.size() / 2; }
  std::vector<std::int16_t> samples;  // interleaved stereo at kHostAudioRate

 private:
  target::Machine& machine_;
};

std::size_t FrameAt(double seconds);
// RMS of one side over [from, to) seconds.
double Rms(const std::vector<std::int16_t>& stereo, int side, double from, double to);
// Sign changes of one side over [from, to) seconds.
int ZeroCrossings(const std::vector<std::int16_t>& stereo, int side, double from, double to);

// Starts the module written as DATA3 into the machine's directory with all four levels set.
std::uint16_t StartModule(testing_support::TestMachine& t, const std::vector<std::uint8_t>& module,
                          std::uint16_t device, std::uint16_t rate, std::uint8_t level = 255,
                          std::uint16_t skipVolumeSlides = 0, std::uint16_t songEndMode = 4);

}  // namespace kit_testing
