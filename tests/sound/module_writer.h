// Small MOD files for tests, made in code: a few samples, a few cells, an order list. The bytes
// are the sound library's module writer's, the one the show's own module is written with.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "target/sound/module_writer.h"

namespace sound_test {

struct TestSample {
  std::vector<std::int8_t> data;  // an even number of bytes
  std::uint8_t finetune = 0;
  std::uint8_t volume = 64;
  std::uint16_t repeatWords = 0;
  std::uint16_t replenWords = 1;  // 1 = one-shot
};

struct Cell {
  std::uint16_t period = 0;
  std::uint8_t sample = 0;
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

inline constexpr std::uint16_t kPeriodC2 = target::sound::NotePeriod(12);

// A square wave looped whole, for tones whose pitch and level are easy to see: `cycles` periods
// of `words` bytes high then `words` bytes low (so one cycle is `words` words long).
TestSample LoopedSquare(int words, std::int8_t amplitude = 100, int cycles = 1);
// A one-shot ramp (distinct values, so positions can be read back from the output).
TestSample OneShotRamp(int words);

class ModuleWriter {
 public:
  int AddSample(TestSample sample);  // its number, from 1
  // Cells not set stay empty; a pattern past the order list's highest is stored all the same.
  void Set(int pattern, int row, int channel, Cell cell) { cells_[{pattern, row, channel}] = cell; }
  void SetOrders(std::vector<std::uint8_t> orders) { orders_ = std::move(orders); }
  void SetRestartByte(std::uint8_t restart) { restart_ = restart; }
  // 2..32 channels a row (4 until set); a tag that names the count is the caller's to give.
  void SetChannelCount(int channels) { channels_ = channels; }
  std::vector<std::uint8_t> Bytes(const std::string& tag = "M.K.") const;
  // The same module in the 15-sample layout without a tag (loop starts in bytes).
  std::vector<std::uint8_t> Bytes15() const;

 private:
  std::vector<std::uint8_t> Build(target::sound::ModFileLayout layout, const std::string& tag) const;

  std::vector<TestSample> samples_;
  std::map<std::tuple<int, int, int>, Cell> cells_;
  std::vector<std::uint8_t> orders_{0};
  std::uint8_t restart_ = 127;
  int channels_ = target::sound::kChannels;
};

// One pattern, one looped square note (C-2) on channel 1 at row 0: a steady tone.
std::vector<std::uint8_t> SteadyToneModule();

}  // namespace sound_test
