// A parsed 4-channel MOD module: sample headers, the sample data as one block laid out the way
// the Amiga tracker loads it (each sample right after the previous one), patterns and the order
// list. Parsing is the only place that trusts nothing; everything after it may index freely.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace target::sound {

inline constexpr int kChannels = 4;
inline constexpr int kRowsPerPattern = 64;
inline constexpr int kMaxSamples = 31;
inline constexpr int kOrderListSize = 128;
inline constexpr std::size_t kPatternBytes = kRowsPerPattern * kChannels * 4;

// One cell of a pattern, as the four bytes of the file hold it.
struct Note {
  std::uint16_t period = 0;  // 12 bits; 0 = no note
  std::uint8_t sample = 0;   // 1..31; 0 = none
  std::uint8_t effect = 0;   // 0..F
  std::uint8_t param = 0;
};

struct SampleHeader {
  std::string name;
  std::uint32_t offset = 0;       // byte offset of the sample's data in sampleData()
  std::uint16_t lengthWords = 0;  // as declared; the data may be shorter (a cut-short file)
  std::uint8_t finetune = 0;      // 0..15 (8..15 are -8..-1)
  std::uint8_t volume = 0;        // 0..64
  std::uint16_t repeatWords = 0;  // loop start
  std::uint16_t replenWords = 0;  // loop length; 1 (or 0) = no loop
};

class Module {
 public:
  // Formats: "M.K.", "M!K!", "4CHN", "FLT4", "N.T." 31-sample modules and 15-sample modules
  // (no tag; detected by a plausible header). Anything else -> nullopt, reason in *whyNot.
  static std::optional<Module> Parse(std::span<const std::uint8_t> bytes, std::string* whyNot = nullptr);

  // What loading it takes from DOS memory: every sample at its declared length plus the patterns.
  std::size_t memoryBytes() const;

  const std::string& title() const { return title_; }
  int sampleCount() const { return sampleCount_; }  // 15 or 31
  // Sample 1..31 (15-sample modules have 16..31 empty).
  const SampleHeader& sample(int number) const { return samples_[static_cast<std::size_t>(number - 1)]; }
  // All sample data present in the file, in order; a file cut short ends this block early.
  std::span<const std::int8_t> sampleData() const { return sampleData_; }

  int songLength() const { return songLength_; }  // 1..128
  std::uint8_t order(int position) const { return orders_[static_cast<std::size_t>(position)]; }
  int patternCount() const { return patternCount_; }
  Note note(int pattern, int row, int channel) const;

 private:
  std::string title_;
  int sampleCount_ = 31;
  std::array<SampleHeader, kMaxSamples> samples_{};
  std::vector<std::int8_t> sampleData_;
  int songLength_ = 1;
  std::array<std::uint8_t, kOrderListSize> orders_{};
  int patternCount_ = 0;
  std::vector<std::uint8_t> patterns_;  // patternCount * kPatternBytes raw cells
};

}  // namespace target::sound
