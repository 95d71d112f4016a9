#include "kit/mod_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kit_testing {
namespace {

constexpr int kSampleSlots = 31;
constexpr int kChannels = 4;

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

int ModBuilder::AddSample(ModSample sample) {
  if (samples_.size() == kSampleSlots) throw std::length_error("31 samples at most");
  samples_.push_back(std::move(sample));
  return static_cast<int>(samples_.size());
}

ModCell& ModBuilder::Cell(int pattern, int row, int channel) {
  if (static_cast<int>(patterns_.size()) <= pattern)
    patterns_.resize(static_cast<std::size_t>(pattern) + 1, std::vector<ModCell>(kRowsPerPattern * kChannels));
  return patterns_[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(row * kChannels + channel)];
}

void ModBuilder::SetOrders(std::vector<std::uint8_t> orders, std::uint8_t restartByte) {
  orders_ = std::move(orders);
  restart_ = restartByte;
}

std::vector<std::uint8_t> ModBuilder::Bytes() const {
  std::vector<std::uint8_t> out(20, 0);
  std::memcpy(out.data(), "kit test", 8);
  for (int s = 0; s < kSampleSlots; ++s) {
    out.insert(out.end(), 22, 0);
    if (s < static_cast<int>(samples_.size())) {
      const ModSample& sample = samples_[static_cast<std::size_t>(s)];
      PutWord(out, static_cast<std::uint16_t>(sample.data.size() / 2));
      out.push_back(0);  // finetune
      out.push_back(sample.volume);
      PutWord(out, sample.loopStartWords);
      PutWord(out, sample.loopLengthWords);
    } else {
      out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    }
  }
  out.push_back(static_cast<std::uint8_t>(orders_.size()));
  out.push_back(restart_);
  std::vector<std::uint8_t> table(128, 0);
  std::copy(orders_.begin(), orders_.end(), table.begin());
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), {'M', '.', 'K', '.'});

  // Every pattern the order table names must exist.
  const int highest = *std::max_element(orders_.begin(), orders_.end());
  std::vector<std::vector<ModCell>> patterns = patterns_;
  if (static_cast<int>(patterns.size()) <= highest)
    patterns.resize(static_cast<std::size_t>(highest) + 1, std::vector<ModCell>(kRowsPerPattern * kChannels));
  for (const auto& pattern : patterns) {
    for (const ModCell& c : pattern) {
      out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
      out.push_back(static_cast<std::uint8_t>(c.period & 0xFF));
      out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
      out.push_back(c.param);
    }
  }
  for (const ModSample& sample : samples_)
    for (const std::int8_t v : sample.data) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

ModSample LoopedSquare(int halfPeriodBytes, int cycles, std::int8_t amplitude) {
  ModSample s;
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
  mod.Cell(0, 0, 0) = {static_cast<std::uint8_t>(tone), kPeriodC2, 0, 0};
  return mod.Bytes();
}

}  // namespace kit_testing
