/*
 * Collects samples, cells and an order list in memory and turns them into module bytes only when
 * asked. Samples are added first, because the number each one gets is what a cell names to play
 * it. Cells are then filled in through references, and patterns come into being as they are
 * touched. Producing the bytes leaves the builder unchanged, so it can be extended and written
 * again.
 */
#include "kit/mod_builder.h"

#include <stdexcept>

#include "sound/module_writer.h"

namespace kit_testing {
namespace {

constexpr int kSampleSlots = 31;
constexpr int kChannels = 4;

}  // namespace

int ModBuilder::AddSample(ModSample sample) {
  // Checked before adding, so the 31st sample is accepted and the next throws. The size after
  // adding is the sample's number, which leaves 0 free for "no sample".
  if (samples_.size() == kSampleSlots) throw std::length_error("31 samples at most");
  samples_.push_back(std::move(sample));
  return static_cast<int>(samples_.size());
}

ModCell& ModBuilder::Cell(int pattern, int row, int channel) {
  // Touching pattern 2 first also creates empty patterns 0 and 1. Only the pattern number grows
  // the storage: row must stay in 0..63 and channel in 0..3.
  if (static_cast<int>(patterns_.size()) <= pattern)
    patterns_.resize(static_cast<std::size_t>(pattern) + 1, std::vector<ModCell>(kRowsPerPattern * kChannels));
  // Cells lie row by row: row 2, channel 3 is index 2 * 4 + 3 = 11.
  return patterns_[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(row * kChannels + channel)];
}

void ModBuilder::SetOrders(std::vector<std::uint8_t> orders, std::uint8_t restartByte) {
  orders_ = std::move(orders);
  restart_ = restartByte;
}

// The byte layout is the sound tests' module writer's; this builder only keeps the kit tests'
// way of naming cells.
std::vector<std::uint8_t> ModBuilder::Bytes() const {
  sound_test::ModuleWriter writer;
  for (const ModSample& sample : samples_)
    writer.AddSample({sample.data, 0, sample.volume, sample.loopStartWords, sample.loopLengthWords});
  for (std::size_t pattern = 0; pattern < patterns_.size(); ++pattern)
    for (int row = 0; row < kRowsPerPattern; ++row)
      for (int channel = 0; channel < kChannels; ++channel) {
        const ModCell& c = patterns_[pattern][static_cast<std::size_t>(row * kChannels + channel)];
        // Cells that are all zero are not passed on. The writer's cell takes the period before the
        // sample, the reverse of ModCell's order.
        if (c.sample || c.period || c.effect || c.param)
          writer.Set(static_cast<int>(pattern), row, channel, {c.period, c.sample, c.effect, c.param});
      }
  writer.SetOrders(orders_);
  writer.SetRestartByte(restart_);
  return writer.Bytes();
}

ModSample LoopedSquare(int halfPeriodBytes, int cycles, std::int8_t amplitude) {
  ModSample s;
  // With a half period of 16 and 4 cycles this gives 4 * 32 = 128 bytes, so the loop is 64 words
  // long. Whole cycles make the wave join up where the loop starts again.
  for (int c = 0; c < cycles; ++c) {
    s.data.insert(s.data.end(), static_cast<std::size_t>(halfPeriodBytes), amplitude);
    s.data.insert(s.data.end(), static_cast<std::size_t>(halfPeriodBytes), static_cast<std::int8_t>(-amplitude));
  }
  if (s.data.size() % 2) s.data.push_back(0);
  s.loopStartWords = 0;
  s.loopLengthWords = static_cast<std::uint16_t>(s.data.size() / 2);
  return s;
}

std::vector<std::uint8_t> SteadyToneModule() {
  ModBuilder mod;
  const int tone = mod.AddSample(LoopedSquare(16, 4));
  // The order list is left at its default of pattern 0 alone, the one pattern created here.
  mod.Cell(0, 0, 0) = {static_cast<std::uint8_t>(tone), kPeriodC2, 0, 0};
  return mod.Bytes();
}

}  // namespace kit_testing
