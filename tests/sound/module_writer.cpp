#include "sound/module_writer.h"

#include <algorithm>
#include <stdexcept>

namespace sound_test {

TestSample LoopedSquare(int words, std::int8_t amplitude, int cycles) {
  TestSample s;
  for (int c = 0; c < cycles; ++c)
    for (int i = 0; i < 2 * words; ++i) s.data.push_back(i < words ? amplitude : static_cast<std::int8_t>(-amplitude));
  s.repeatWords = 0;
  s.replenWords = static_cast<std::uint16_t>(words * cycles);
  return s;
}

TestSample OneShotRamp(int words) {
  TestSample s;
  for (int i = 0; i < 2 * words; ++i) s.data.push_back(static_cast<std::int8_t>(i % 200 - 100));
  return s;
}

int ModuleWriter::AddSample(TestSample sample) {
  samples_.push_back(std::move(sample));
  return static_cast<int>(samples_.size());
}

std::vector<std::uint8_t> ModuleWriter::Bytes(const std::string& tag) const {
  return Build(target::sound::ModFileLayout::k31Samples, tag);
}
std::vector<std::uint8_t> ModuleWriter::Bytes15() const { return Build(target::sound::ModFileLayout::k15Samples, ""); }

std::vector<std::uint8_t> ModuleWriter::Build(target::sound::ModFileLayout layout, const std::string& tag) const {
  target::sound::ModFile file;
  file.layout = layout;
  file.title = "test module";
  file.tag = tag;
  file.orders = orders_;
  file.restart = restart_;
  for (const TestSample& s : samples_) {
    target::sound::ModFileSample f;
    f.data = s.data;
    f.finetune = s.finetune;
    f.volume = s.volume;
    f.loopStartWords = s.repeatWords;
    f.loopLengthWords = s.replenWords;
    file.samples.push_back(std::move(f));
  }
  // The slots no test filled stay all zero (no loop length either), as some trackers leave them.
  const std::size_t slots = layout == target::sound::ModFileLayout::k15Samples ? 15 : target::sound::kMaxSamples;
  if (file.samples.size() < slots) {
    target::sound::ModFileSample unused;
    unused.volume = 0;
    unused.loopLengthWords = 0;
    file.samples.resize(slots, unused);
  }
  int patterns = *std::max_element(orders_.begin(), orders_.end()) + 1;
  for (const auto& [where, cell] : cells_) patterns = std::max(patterns, std::get<0>(where) + 1);
  file.patterns.resize(static_cast<std::size_t>(patterns));
  for (const auto& [where, cell] : cells_) {
    const auto [pattern, row, channel] = where;
    if (row < 0 || row >= target::sound::kRowsPerPattern || channel < 0 || channel >= target::sound::kChannels)
      throw std::out_of_range("no such cell in a pattern");
    file.patterns.at(
        static_cast<std::size_t>(pattern))[static_cast<std::size_t>(row * target::sound::kChannels + channel)] = {
        cell.period, cell.sample, cell.effect, cell.param};
  }
  return target::sound::WriteModFile(file);
}

std::vector<std::uint8_t> SteadyToneModule() {
  ModuleWriter writer;
  const int tone = writer.AddSample(LoopedSquare(16, 100, 4));
  writer.Set(0, 0, 0, {kPeriodC2, static_cast<std::uint8_t>(tone), 0, 0});
  return writer.Bytes();
}

}  // namespace sound_test
