/*
 * Builds module files in memory from the samples, cells and orders a test has gathered. Build
 * copies that state into the library's ModFile and lets WriteModFile lay out the bytes. With 4
 * channels that output is final; with another count only its header and sample data are kept, and
 * the pattern area between them is written anew. Nothing gathered is changed, so one writer can
 * give both layouts in turn.
 */
#include "sound/module_writer.h"

#include <algorithm>
#include <stdexcept>

namespace sound_test {

// The loop covers the whole buffer: 16 words and 4 cycles give 128 bytes and a loop length of 64
// words.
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
  // Values run from -100 to 99 and then repeat, so they are distinct only up to 100 words.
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
  // Only ever grows the list: a bare resize would drop samples beyond the slots.
  if (file.samples.size() < slots) {
    target::sound::ModFileSample unused;
    unused.volume = 0;
    unused.loopLengthWords = 0;
    file.samples.resize(slots, unused);
  }
  // Needs at least one order. Orders 0 and 1 with a cell in pattern 3 give 4 patterns.
  int patterns = *std::max_element(orders_.begin(), orders_.end()) + 1;
  for (const auto& [where, cell] : cells_) patterns = std::max(patterns, std::get<0>(where) + 1);
  file.patterns.resize(static_cast<std::size_t>(patterns));
  for (const auto& [where, cell] : cells_) {
    const auto [pattern, row, channel] = where;
    // Checked here and not in Set, because the channel count may be set after the cells.
    if (row < 0 || row >= target::sound::kRowsPerPattern || channel < 0 || channel >= channels_)
      throw std::out_of_range("no such cell in a pattern");
    // Other widths are still range-checked above, but their cells wait for the wide layout: with a
    // stride of 4, channel 4 would land in the next row.
    if (channels_ != target::sound::kChannels) continue;
    file.patterns.at(
        static_cast<std::size_t>(pattern))[static_cast<std::size_t>(row * target::sound::kChannels + channel)] = {
        cell.period, cell.sample, cell.effect, cell.param};
  }
  std::vector<std::uint8_t> bytes = target::sound::WriteModFile(file);
  if (channels_ == target::sound::kChannels) return bytes;
  if (layout != target::sound::ModFileLayout::k31Samples) throw std::invalid_argument("15-sample modules have 4 channels");
  // The classic writer lays out the header and the samples; the patterns between them are
  // written here, channels_ cells a row, in the file's cell layout.
  std::size_t sampleBytes = 0;
  for (const auto& s : file.samples) sampleBytes += s.data.size();
  // Found by subtraction, which relies on the patterns and samples ending the file: 4288 bytes
  // less 132 of samples and 3 * 1024 of patterns leave 1084.
  const std::size_t headerBytes = bytes.size() - sampleBytes - file.patterns.size() * target::sound::kPatternBytes;
  const std::size_t rowBytes = static_cast<std::size_t>(channels_) * target::sound::kCellBytes;
  std::vector<std::uint8_t> wide(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes));
  // Zero filled, so cells never set stay empty.
  wide.resize(headerBytes + file.patterns.size() * target::sound::kRowsPerPattern * rowBytes, 0);
  for (const auto& [where, cell] : cells_) {
    const auto [pattern, row, channel] = where;
    const std::size_t at = headerBytes + (static_cast<std::size_t>(pattern) * target::sound::kRowsPerPattern +
                                          static_cast<std::size_t>(row)) * rowBytes +
                           static_cast<std::size_t>(channel) * target::sound::kCellBytes;
    // Sample 2, period 428, effect 0xC and param 0x20 become 01 AC 2C 20. A period above 12 bits
    // or an effect above 4 would spill into the sample number.
    wide[at] = static_cast<std::uint8_t>((cell.sample & 0xF0) | (cell.period >> 8));
    wide[at + 1] = static_cast<std::uint8_t>(cell.period);
    wide[at + 2] = static_cast<std::uint8_t>((cell.sample & 0x0F) << 4 | cell.effect);
    wide[at + 3] = cell.param;
  }
  wide.insert(wide.end(), bytes.end() - static_cast<std::ptrdiff_t>(sampleBytes), bytes.end());
  return wide;
}

std::vector<std::uint8_t> SteadyToneModule() {
  ModuleWriter writer;
  const int tone = writer.AddSample(LoopedSquare(16, 100, 4));
  writer.Set(0, 0, 0, {kPeriodC2, static_cast<std::uint8_t>(tone), 0, 0});
  return writer.Bytes();
}

}  // namespace sound_test
