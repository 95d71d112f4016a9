// A tiny writer of 4-channel 31-sample "M.K." modules, so every kit test builds the module it
// needs in code.
#pragma once

#include <cstdint>
#include <vector>

namespace kit_testing {

struct ModSample {
  std::vector<std::int8_t> data;     // an even number of bytes
  std::uint8_t volume = 64;
  std::uint16_t loopStartWords = 0;
  std::uint16_t loopLengthWords = 1;  // 1 = no loop
};

struct ModCell {
  std::uint8_t sample = 0;   // 1..31, 0 = none
  std::uint16_t period = 0;  // 0 = no note
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

inline constexpr int kRowsPerPattern = 64;
inline constexpr std::uint16_t kPeriodC2 = 428;

class ModBuilder {
 public:
  // Returns the sample's number (1-based).
  int AddSample(ModSample sample);
  ModCell& Cell(int pattern, int row, int channel);  // grows the pattern list as needed
  void SetOrders(std::vector<std::uint8_t> orders, std::uint8_t restartByte = 0);
  std::vector<std::uint8_t> Bytes() const;

 private:
  std::vector<ModSample> samples_;
  std::vector<std::vector<ModCell>> patterns_;  // 64 rows x 4 channels each
  std::vector<std::uint8_t> orders_{0};
  std::uint8_t restart_ = 0;
};

// A square wave of `cycles` periods of `halfPeriodBytes` bytes high then low, looped whole.
ModSample LoopedSquare(int halfPeriodBytes, int cycles, std::int8_t amplitude = 100);

// One pattern, one looped square note on channel 1 at row 0: a steady tone.
std::vector<std::uint8_t> SteadyToneModule();

}  // namespace kit_testing
