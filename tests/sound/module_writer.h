// Builds small MOD files in memory for tests: a few samples, a few cells, an order list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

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

// A looped square wave of `words` words, for tones whose pitch and level are easy to see.
TestSample LoopedSquare(int words, std::int8_t amplitude = 100);
// A one-shot ramp (distinct values, so positions can be read back from the output).
TestSample OneShotRamp(int words);

class ModuleWriter {
 public:
  int AddSample(TestSample sample);  // its number, from 1
  void Set(int pattern, int row, int channel, Cell cell) { cells_[{pattern, row, channel}] = cell; }
  void SetOrders(std::vector<std::uint8_t> orders) { orders_ = std::move(orders); }
  void SetRestartByte(std::uint8_t restart) { restart_ = restart; }
  std::vector<std::uint8_t> Bytes(const std::string& tag = "M.K.") const;
  // The same module in the 15-sample layout without a tag (loop starts in bytes).
  std::vector<std::uint8_t> Bytes15() const;

 private:
  std::vector<std::uint8_t> Build(int sampleSlots, const std::string& tag) const;

  std::vector<TestSample> samples_;
  std::map<std::tuple<int, int, int>, Cell> cells_;
  std::vector<std::uint8_t> orders_{0};
  std::uint8_t restart_ = 127;
};

}  // namespace sound_test
