// A parsed MOD module of 2 to 32 channels: sample headers, the sample data as one block laid out the way
// the Amiga tracker loads it (each sample right after the previous one), patterns and the order
// list. Parsing is the only place that trusts nothing; everything after it may index freely.
//
// Real files depart from the format in ways trackers and players have long accepted, and the
// parser takes them as the reference player does: a cut-short file plays what it holds (the
// rest is silence), loop starts that old trackers counted in bytes are read as such, volumes
// above 64 play at 64, the unused half of the finetune byte is ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace target::sound {

// The classic format's channel count (every 15-sample module and the "M.K." family).
inline constexpr int kChannels = 4;
// What tags of the multi-channel trackers may name and a module here may have.
inline constexpr int kMinChannels = 2;
inline constexpr int kMaxChannels = 32;
inline constexpr int kRowsPerPattern = 64;
inline constexpr int kMaxSamples = 31;
inline constexpr int kOrderListSize = 128;
inline constexpr std::size_t kCellBytes = 4;
// A pattern of the classic 4-channel format; a module's own is rows * channelCount() cells.
inline constexpr std::size_t kPatternBytes = kRowsPerPattern * kChannels * kCellBytes;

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
  std::uint16_t lengthWords = 0;  // as declared (a cut-short file's missing part reads as silence)
  std::uint8_t finetune = 0;      // 0..15 (8..15 are -8..-1)
  std::uint8_t volume = 0;        // 0..64
  std::uint16_t repeatWords = 0;  // loop start; 0 whenever there is no loop
  std::uint16_t replenWords = 0;  // loop length; 1 (or 0) = no loop
};

class Module {
 public:
  // Formats: 31-sample modules tagged for 4 channels ("M.K.", "M!K!", "M&K!", "FLT4", "4CHN",
  // "N.T." and a few rarer tags) or for 2 to 32 ("6CHN", "8CHN", "16CH", "32CN", "FLT8",
  // "CD81", "OKTA", "TDZ3", ...), and 15-sample modules (no tag; detected by a plausible
  // header). Anything else -> nullopt, reason in *whyNot.
  static std::optional<Module> Parse(std::span<const std::uint8_t> bytes, std::string* whyNot = nullptr);

  // What loading it takes from DOS memory: every sample at its declared length plus the patterns.
  std::size_t memoryBytes() const;
  // Bytes of pattern and sample data the header declares and the file does not hold.
  std::size_t bytesMissing() const { return bytesMissing_; }

  const std::string& title() const { return title_; }
  // 2..32; 4 for every 15-sample module and every module of the "M.K." family.
  int channelCount() const { return channelCount_; }
  int sampleCount() const { return sampleCount_; }  // 15 or 31
  // Sample 1..31 (15-sample modules have 16..31 empty).
  const SampleHeader& sample(int number) const { return samples_[static_cast<std::size_t>(number - 1)]; }
  // All sample data, in order. What a cut-short file lacks is silence (zeros), to each sample's
  // declared length and to the furthest loop end, so that a voice never runs off the block.
  std::span<const std::int8_t> sampleData() const { return sampleData_; }

  int songLength() const { return songLength_; }  // 1..128
  // The order the song goes on with after its last one: the header's restart byte where it
  // names a position of the song, else 0 (127 and 120 are the markers trackers wrote for none).
  int restartPosition() const { return restartPosition_; }
  // A 15-sample module's tempo byte as the CIA timer reload it sets (the song's tick length),
  // or 0: the default tempo of 125 BPM.
  std::uint32_t startTimerReload() const { return startTimerReload_; }
  std::uint8_t order(int position) const { return orders_[static_cast<std::size_t>(position)]; }
  int patternCount() const { return patternCount_; }
  // Channel 0..channelCount()-1.
  Note note(int pattern, int row, int channel) const;

 private:
  std::string title_;
  int channelCount_ = kChannels;
  int sampleCount_ = 31;
  std::array<SampleHeader, kMaxSamples> samples_{};
  std::vector<std::int8_t> sampleData_;
  std::size_t declaredSampleBytes_ = 0;
  int songLength_ = 1;
  int restartPosition_ = 0;
  std::uint32_t startTimerReload_ = 0;
  std::array<std::uint8_t, kOrderListSize> orders_{};
  int patternCount_ = 0;
  std::vector<std::uint8_t> patterns_;  // patternCount * rows * channelCount raw cells, row by row
  std::size_t bytesMissing_ = 0;
};

}  // namespace target::sound
