#include "sound/module_writer.h"

#include <algorithm>

namespace sound_test {
namespace {
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}
}  // namespace

TestSample LoopedSquare(int words, std::int8_t amplitude) {
  TestSample s;
  for (int i = 0; i < 2 * words; ++i) s.data.push_back(i < words ? amplitude : static_cast<std::int8_t>(-amplitude));
  s.repeatWords = 0;
  s.replenWords = static_cast<std::uint16_t>(words);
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

std::vector<std::uint8_t> ModuleWriter::Bytes(const std::string& tag) const { return Build(31, tag); }
std::vector<std::uint8_t> ModuleWriter::Bytes15() const { return Build(15, ""); }

std::vector<std::uint8_t> ModuleWriter::Build(int sampleSlots, const std::string& tag) const {
  const std::size_t songAt = 20 + static_cast<std::size_t>(sampleSlots) * 30;
  const std::size_t headerBytes = songAt + 2 + 128 + tag.size();
  const int patterns = *std::max_element(orders_.begin(), orders_.end()) + 1;
  std::vector<std::uint8_t> out(headerBytes + static_cast<std::size_t>(patterns) * 1024, 0);
  const std::string title = "test module";
  std::copy(title.begin(), title.end(), out.begin());
  for (std::size_t s = 0; s < samples_.size(); ++s) {
    const TestSample& sample = samples_[s];
    const std::size_t at = 20 + s * 30;
    PutWord(out, at + 22, static_cast<std::uint16_t>(sample.data.size() / 2));
    out[at + 24] = sample.finetune;
    out[at + 25] = sample.volume;
    PutWord(out, at + 26, static_cast<std::uint16_t>(sampleSlots == 15 ? sample.repeatWords * 2 : sample.repeatWords));
    PutWord(out, at + 28, sample.replenWords);
  }
  out[songAt] = static_cast<std::uint8_t>(orders_.size());
  out[songAt + 1] = restart_;
  std::copy(orders_.begin(), orders_.end(), out.begin() + static_cast<std::ptrdiff_t>(songAt + 2));
  std::copy(tag.begin(), tag.end(), out.begin() + static_cast<std::ptrdiff_t>(songAt + 130));
  for (const auto& [where, cell] : cells_) {
    const auto [pattern, row, channel] = where;
    const std::size_t at = headerBytes + static_cast<std::size_t>(pattern) * 1024 +
                           static_cast<std::size_t>(row) * 16 + static_cast<std::size_t>(channel) * 4;
    out[at] = static_cast<std::uint8_t>((cell.sample & 0xF0) | (cell.period >> 8));
    out[at + 1] = static_cast<std::uint8_t>(cell.period);
    out[at + 2] = static_cast<std::uint8_t>((cell.sample & 0x0F) << 4 | cell.effect);
    out[at + 3] = cell.param;
  }
  for (const TestSample& sample : samples_)
    for (std::int8_t b : sample.data) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

}  // namespace sound_test
