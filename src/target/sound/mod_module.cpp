#include "target/sound/mod_module.h"

#include <algorithm>
#include <string_view>

namespace target::sound {
namespace {

constexpr std::size_t kTitleBytes = 20;
constexpr std::size_t kSampleHeaderBytes = 30;
constexpr std::size_t kTagOffset = 1080;
constexpr std::size_t kHeaderBytes31 = 1084;
constexpr std::size_t kHeaderBytes15 = kTitleBytes + 15 * kSampleHeaderBytes + 2 + kOrderListSize;  // 600
constexpr std::array<std::string_view, 5> kFourChannelTags = {"M.K.", "M!K!", "4CHN", "FLT4", "N.T."};

std::uint16_t BigEndianWord(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::string Text(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length && bytes[at + i] != 0; ++i) text.push_back(static_cast<char>(bytes[at + i]));
  return text;
}

bool Fail(std::string* whyNot, std::string reason) {
  if (whyNot) *whyNot = std::move(reason);
  return false;
}

// A 15-sample module has no tag, so only a header that looks like one is taken for one:
// readable names, volumes within 0..64, no finetune (the format had none), a sane order list.
bool Plausible15SampleHeader(std::span<const std::uint8_t> bytes, std::string* whyNot) {
  if (bytes.size() < kHeaderBytes15) return Fail(whyNot, "too short for a module header");
  auto printable = [](std::uint8_t c) { return c == 0 || (c >= 32 && c < 127); };
  for (std::size_t i = 0; i < kTitleBytes; ++i)
    if (!printable(bytes[i])) return Fail(whyNot, "no module tag and the title is not text");
  for (int s = 0; s < 15; ++s) {
    const std::size_t at = kTitleBytes + static_cast<std::size_t>(s) * kSampleHeaderBytes;
    for (std::size_t i = 0; i < 22; ++i)
      if (!printable(bytes[at + i])) return Fail(whyNot, "no module tag and a sample name is not text");
    if (bytes[at + 24] != 0 || bytes[at + 25] > 64)
      return Fail(whyNot, "no module tag and a sample header is out of range");
  }
  const std::size_t songAt = kTitleBytes + 15 * kSampleHeaderBytes;
  if (bytes[songAt] == 0 || bytes[songAt] > kOrderListSize)
    return Fail(whyNot, "no module tag and the song length is out of range");
  for (std::size_t i = 0; i < kOrderListSize; ++i)
    if (bytes[songAt + 2 + i] >= 64) return Fail(whyNot, "no module tag and the order list is out of range");
  return true;
}

}  // namespace

std::optional<Module> Module::Parse(std::span<const std::uint8_t> bytes, std::string* whyNot) {
  Module module;
  std::size_t headerBytes = kHeaderBytes31;
  if (bytes.size() >= kHeaderBytes31) {
    const std::string_view tag(reinterpret_cast<const char*>(bytes.data()) + kTagOffset, 4);
    if (std::find(kFourChannelTags.begin(), kFourChannelTags.end(), tag) == kFourChannelTags.end())
      headerBytes = kHeaderBytes15;
  } else {
    headerBytes = kHeaderBytes15;
  }
  if (headerBytes == kHeaderBytes15) {
    if (!Plausible15SampleHeader(bytes, whyNot)) return std::nullopt;
    module.sampleCount_ = 15;
  }

  module.title_ = Text(bytes, 0, kTitleBytes);
  std::uint32_t offset = 0;
  for (int s = 0; s < module.sampleCount_; ++s) {
    const std::size_t at = kTitleBytes + static_cast<std::size_t>(s) * kSampleHeaderBytes;
    SampleHeader& sample = module.samples_[static_cast<std::size_t>(s)];
    sample.name = Text(bytes, at, 22);
    sample.offset = offset;
    sample.lengthWords = BigEndianWord(bytes, at + 22);
    sample.finetune = bytes[at + 24] & 0x0F;
    sample.volume = std::min<std::uint8_t>(bytes[at + 25], 64);
    sample.repeatWords = BigEndianWord(bytes, at + 26);
    // The 15-sample format counted the loop start in bytes.
    if (module.sampleCount_ == 15) sample.repeatWords /= 2;
    sample.replenWords = BigEndianWord(bytes, at + 28);
    offset += 2u * sample.lengthWords;
  }

  const std::size_t songAt = kTitleBytes + static_cast<std::size_t>(module.sampleCount_) * kSampleHeaderBytes;
  module.songLength_ = bytes[songAt];
  if (module.songLength_ == 0 || module.songLength_ > kOrderListSize) {
    Fail(whyNot, "song length " + std::to_string(module.songLength_) + " is outside 1..128");
    return std::nullopt;
  }
  // Every entry of the order list counts, played or not: the tracker saves all the patterns
  // it names.
  std::uint8_t highest = 0;
  for (std::size_t i = 0; i < kOrderListSize; ++i) {
    module.orders_[i] = bytes[songAt + 2 + i];
    highest = std::max(highest, module.orders_[i]);
  }
  module.patternCount_ = highest + 1;
  const std::size_t patternBytes = static_cast<std::size_t>(module.patternCount_) * kPatternBytes;
  if (bytes.size() < headerBytes + patternBytes) {
    Fail(whyNot, "pattern data cut short: " + std::to_string(module.patternCount_) + " patterns need " +
                     std::to_string(headerBytes + patternBytes) + " bytes, the file has " +
                     std::to_string(bytes.size()));
    return std::nullopt;
  }
  module.patterns_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes),
                          bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes + patternBytes));

  // Sample data cut short by the end of the file plays as far as it exists, as trackers
  // load such files: whatever lies beyond is simply not there.
  const std::size_t sampleAt = headerBytes + patternBytes;
  const std::size_t present = std::min<std::size_t>(offset, bytes.size() - sampleAt);
  module.sampleData_.resize(present);
  std::transform(bytes.begin() + static_cast<std::ptrdiff_t>(sampleAt),
                 bytes.begin() + static_cast<std::ptrdiff_t>(sampleAt + present), module.sampleData_.begin(),
                 [](std::uint8_t b) { return static_cast<std::int8_t>(b); });
  return module;
}

std::size_t Module::memoryBytes() const {
  std::size_t bytes = patterns_.size();
  for (const SampleHeader& sample : samples_) bytes += 2u * sample.lengthWords;
  return bytes;
}

Note Module::note(int pattern, int row, int channel) const {
  const std::size_t at = (static_cast<std::size_t>(pattern) * kRowsPerPattern * kChannels +
                          static_cast<std::size_t>(row) * kChannels + static_cast<std::size_t>(channel)) * 4;
  const std::uint8_t* cell = patterns_.data() + at;
  Note note;
  note.period = static_cast<std::uint16_t>((cell[0] & 0x0F) << 8 | cell[1]);
  note.sample = static_cast<std::uint8_t>((cell[0] & 0xF0) | cell[2] >> 4);
  note.effect = cell[2] & 0x0F;
  note.param = cell[3];
  return note;
}

}  // namespace target::sound
