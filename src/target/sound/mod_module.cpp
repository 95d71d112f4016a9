#include "target/sound/mod_module.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace target::sound {
namespace {

constexpr std::size_t kTitleBytes = 20;
constexpr std::size_t kSampleHeaderBytes = 30;
constexpr std::size_t kTagOffset = 1080;
constexpr std::size_t kHeaderBytes31 = 1084;
// As many patterns as an order list entry can name.
constexpr std::size_t kMostPatterns = 256;
constexpr std::size_t kHeaderBytes15 = kTitleBytes + 15 * kSampleHeaderBytes + 2 + kOrderListSize;  // 600

// How a tag's trackers stored the finetune byte.
enum class Finetune {
  kNibble,     // the low nibble, 8..15 meaning -8..-1
  kHalfSteps,  // counted upwards in half steps of the usual scale, meaning flatter
};

// How a tracker laid out a pattern's cells in the file.
enum class PatternLayout {
  kRows,  // row by row, each row's cells from the first channel to the last
  // Startrekker's 8 channels: each pattern stored as two 4-channel ones, channels 1-4 then 5-8,
  // and the order list counting those halves (so it holds even numbers only).
  kFourChannelHalves,
};

// What a tag tells of the module.
struct Format {
  int channels;
  Finetune finetune = Finetune::kNibble;
  PatternLayout layout = PatternLayout::kRows;
  std::size_t afterTag = 0;  // header bytes between the tag and the patterns
};

struct FourChannelTag {
  std::string_view tag;
  Finetune finetune;
};

// The tags 4-channel trackers wrote. "M!K!" marks more than 64 patterns; "M&K!" and "FEST"
// come from a NoiseTracker variant that counted finetune its own way; "FLT4" and "EXO4" from
// Startrekker; "LARD" and "NSMS" from rarer M.K. relatives.
constexpr std::array<FourChannelTag, 10> kFourChannelTags = {{
    {"M.K.", Finetune::kNibble},
    {"M!K!", Finetune::kNibble},
    {"M&K!", Finetune::kHalfSteps},
    {"FEST", Finetune::kHalfSteps},
    {"FLT4", Finetune::kNibble},
    {"EXO4", Finetune::kNibble},
    {"4CHN", Finetune::kNibble},
    {"N.T.", Finetune::kNibble},
    {"LARD", Finetune::kNibble},
    {"NSMS", Finetune::kNibble},
}};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The module a tag at offset 1080 names, or nullopt where the four bytes are no tag (and the
// file may be a 15-sample module). The channel count is what the tag says, which may lie
// outside what plays ("1CHN", "99CH"): the caller refuses those, naming them.
std::optional<Format> FormatOfTag(std::string_view tag) {
  const auto known = std::find_if(kFourChannelTags.begin(), kFourChannelTags.end(),
                                  [&](const FourChannelTag& t) { return t.tag == tag; });
  if (known != kFourChannelTags.end()) return Format{kChannels, known->finetune};
  // The PC trackers: "6CHN", "8CHN" (one digit), "10CH".."32CH" and "xxCN" (two).
  if (Digit(tag[0]) && tag.substr(1) == "CHN") return Format{tag[0] - '0'};
  if (Digit(tag[0]) && Digit(tag[1]) && (tag.substr(2) == "CH" || tag.substr(2) == "CN"))
    return Format{(tag[0] - '0') * 10 + (tag[1] - '0')};
  // TakeTracker's "TDZ1".."TDZ3"; Digital Tracker's "FA04".."FA08", whose header goes on for
  // four bytes after the tag.
  if (tag.substr(0, 3) == "TDZ" && Digit(tag[3])) return Format{tag[3] - '0'};
  if (tag.substr(0, 3) == "FA0" && Digit(tag[3])) return Format{tag[3] - '0', Finetune::kNibble, PatternLayout::kRows, 4};
  if (tag == "FLT8" || tag == "EXO8") return Format{8, Finetune::kNibble, PatternLayout::kFourChannelHalves};
  // Octalyser's "CD61" and "CD81", Oktalyzer-era "OKTA" and "OCTA".
  if (tag == "CD81" || tag == "OKTA" || tag == "OCTA") return Format{8};
  if (tag == "CD61") return Format{6};
  return std::nullopt;
}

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

// The fastest tempo byte taken for one (ticks of 3.4 ms): a higher byte, whose ticks would be
// shorter still and from 240 on no count at all, marks a header as something else.
constexpr std::uint8_t kHighestTempoByte = 220;

// The longest sample the 15-sample trackers could hold, in words.
constexpr unsigned kLongest15SampleWords = 32768;

// A 15-sample module has no tag, so only a file built like one is taken for one. Its names and
// title prove nothing (the old editors left whatever bytes were in memory there), its numbers
// do: volumes within 0..64 (the format's volume word, so its high byte is 0), no finetune (the
// format had none), lengths a sample could have, loops within their samples, a sane order list
// and tempo byte, and a file long enough to hold every pattern the order list names.
bool Plausible15SampleHeader(std::span<const std::uint8_t> bytes, std::string* whyNot) {
  if (bytes.size() < kHeaderBytes15) return Fail(whyNot, "too short for a module header");
  for (int s = 0; s < 15; ++s) {
    const std::size_t at = kTitleBytes + static_cast<std::size_t>(s) * kSampleHeaderBytes;
    const unsigned length = BigEndianWord(bytes, at + 22);
    if (bytes[at + 24] != 0 || bytes[at + 25] > 64 || length > kLongest15SampleWords)
      return Fail(whyNot, "no module tag and a sample header is out of range");
    const unsigned loopStartBytes = BigEndianWord(bytes, at + 26), loopWords = BigEndianWord(bytes, at + 28);
    if (length > 0 && loopWords > 1 && (loopStartBytes > 2 * length || loopWords > length))
      return Fail(whyNot, "no module tag and a sample's loop lies outside it");
  }
  const std::size_t songAt = kTitleBytes + 15 * kSampleHeaderBytes;
  if (bytes[songAt] == 0 || bytes[songAt] > kOrderListSize)
    return Fail(whyNot, "no module tag and the song length is out of range");
  if (bytes[songAt + 1] > kHighestTempoByte)
    return Fail(whyNot, "no module tag and the tempo byte is out of range");
  std::uint8_t highest = 0;
  for (std::size_t i = 0; i < kOrderListSize; ++i) {
    if (bytes[songAt + 2 + i] >= 64) return Fail(whyNot, "no module tag and the order list is out of range");
    highest = std::max(highest, bytes[songAt + 2 + i]);
  }
  if (bytes.size() < kHeaderBytes15 + (highest + 1u) * kPatternBytes)
    return Fail(whyNot, "no module tag and the file is too short for the patterns its order list names");
  return true;
}

std::uint8_t FinetuneFrom(std::uint8_t byte, Finetune kind) {
  // Only the low nibble ever meant anything; trackers left the high one as they found it.
  const int value = byte & 0x0F;
  if (kind == Finetune::kNibble) return static_cast<std::uint8_t>(value);
  return static_cast<std::uint8_t>(-((value + 1) / 2) & 0x0F);
}

// The 15-sample trackers counted the loop start in bytes and played a looped sample from its
// loop start only: what lies before it is never heard.
void FifteenSampleLoop(SampleHeader& sample) {
  const std::uint16_t startBytes = sample.repeatWords;
  sample.repeatWords = 0;
  if (sample.replenWords <= 1 || startBytes == 0) return;
  sample.offset += startBytes;
  sample.lengthWords = sample.replenWords;
}

// Later trackers count the loop start in words. A loop that runs past its sample when read so,
// but fits when its start is read in bytes, was saved by an older one.
void ThirtyOneSampleLoop(SampleHeader& sample) {
  if (sample.replenWords <= 1) {
    // No loop: a loop start left behind means nothing, the whole sample plays.
    sample.repeatWords = 0;
    return;
  }
  const unsigned length = sample.lengthWords;
  if (sample.repeatWords + sample.replenWords > length && sample.repeatWords / 2u + sample.replenWords <= length)
    sample.repeatWords /= 2;
}

// Startrekker's 8-channel patterns, each stored as two 4-channel ones (channels 1-4, then
// 5-8), rearranged row by row as every other layout stores them.
void JoinFourChannelHalves(std::vector<std::uint8_t>& patterns) {
  constexpr std::size_t kHalfRow = kChannels * kCellBytes;
  std::vector<std::uint8_t> joined(patterns.size());
  for (std::size_t pattern = 0; pattern < patterns.size(); pattern += 2 * kPatternBytes)
    for (std::size_t row = 0; row < kRowsPerPattern; ++row)
      for (std::size_t half = 0; half < 2; ++half) {
        const auto from = patterns.begin() + static_cast<std::ptrdiff_t>(pattern + half * kPatternBytes + row * kHalfRow);
        std::copy(from, from + kHalfRow,
                  joined.begin() + static_cast<std::ptrdiff_t>(pattern + (2 * row + half) * kHalfRow));
      }
  patterns = std::move(joined);
}

// Where a 15-sample song's tempo byte sets the CIA timer: 120 (and 0) are the early trackers'
// fixed tempo, which is the default; any other byte up to kHighestTempoByte counts down from
// 240 in steps of 122 timer counts (1 about 61 BPM, 220 about 727).
std::uint32_t TimerReloadFromTempoByte(std::uint8_t byte) {
  if (byte == 0 || byte == 120) return 0;
  return (240u - byte) * 122u;
}

}  // namespace

std::optional<Module> Module::Parse(std::span<const std::uint8_t> bytes, std::string* whyNot) {
  Module module;
  std::size_t headerBytes = kHeaderBytes15;
  Format format{kChannels};
  if (bytes.size() >= kHeaderBytes31) {
    const std::string_view tag(reinterpret_cast<const char*>(bytes.data()) + kTagOffset, 4);
    if (const std::optional<Format> tagged = FormatOfTag(tag)) {
      if (tagged->channels < kMinChannels || tagged->channels > kMaxChannels) {
        Fail(whyNot, "a " + std::to_string(tagged->channels) + "-channel module (tag \"" + std::string(tag) +
                         "\"): only 2 to 32 channels play");
        return std::nullopt;
      }
      headerBytes = kHeaderBytes31 + tagged->afterTag;
      format = *tagged;
      if (bytes.size() < headerBytes) {
        Fail(whyNot, "too short for a module header");
        return std::nullopt;
      }
    }
  }
  module.channelCount_ = format.channels;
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
    sample.finetune = FinetuneFrom(bytes[at + 24], format.finetune);
    sample.volume = std::min<std::uint8_t>(bytes[at + 25], 64);
    sample.repeatWords = BigEndianWord(bytes, at + 26);
    sample.replenWords = BigEndianWord(bytes, at + 28);
    offset += 2u * sample.lengthWords;
    if (module.sampleCount_ == 15) FifteenSampleLoop(sample);
    else ThirtyOneSampleLoop(sample);
  }
  module.declaredSampleBytes_ = offset;

  const std::size_t songAt = kTitleBytes + static_cast<std::size_t>(module.sampleCount_) * kSampleHeaderBytes;
  module.songLength_ = bytes[songAt];
  if (module.songLength_ == 0 || module.songLength_ > kOrderListSize) {
    Fail(whyNot, "song length " + std::to_string(module.songLength_) + " is outside 1..128");
    return std::nullopt;
  }
  const std::uint8_t restartByte = bytes[songAt + 1];
  if (module.sampleCount_ == 15) module.startTimerReload_ = TimerReloadFromTempoByte(restartByte);
  else if (restartByte < module.songLength_) module.restartPosition_ = restartByte;

  // Trackers save every pattern the order list names, played or not, so all 128 entries count.
  // Some left unplayed entries behind that name patterns the file does not hold: when the file
  // is exactly as long as the played entries' patterns make it, those are what it holds. Some
  // saved patterns that no entry names: when the file is exactly some whole patterns longer
  // than the order list makes it, it holds those too, and its samples start after them.
  std::uint8_t highest = 0, highestPlayed = 0;
  for (std::size_t i = 0; i < kOrderListSize; ++i) {
    module.orders_[i] = bytes[songAt + 2 + i];
    if (format.layout == PatternLayout::kFourChannelHalves) module.orders_[i] /= 2;
    highest = std::max(highest, module.orders_[i]);
    if (static_cast<int>(i) < module.songLength_) highestPlayed = std::max(highestPlayed, module.orders_[i]);
  }
  module.patternCount_ = highest + 1;
  const std::size_t onePattern = kRowsPerPattern * static_cast<std::size_t>(module.channelCount_) * kCellBytes;
  if (highest != highestPlayed &&
      bytes.size() == headerBytes + static_cast<std::size_t>(highestPlayed + 1) * onePattern + offset) {
    module.patternCount_ = highestPlayed + 1;
    for (std::uint8_t& order : module.orders_)
      if (order > highestPlayed) order = 0;  // never played; kept within the patterns held
  } else if (const std::size_t named = headerBytes + static_cast<std::size_t>(module.patternCount_) * onePattern + offset;
             bytes.size() > named && (bytes.size() - named) % onePattern == 0 &&
             module.patternCount_ + (bytes.size() - named) / onePattern <= kMostPatterns) {
    module.patternCount_ += static_cast<int>((bytes.size() - named) / onePattern);
  }

  // A file may end anywhere after its header: what it holds plays, what it lacks is silence
  // (empty cells, zero sample bytes), as the reference player loads such files.
  const std::size_t patternBytes = static_cast<std::size_t>(module.patternCount_) * onePattern;
  const std::size_t afterHeader = bytes.size() - headerBytes;
  const std::size_t patternsPresent = std::min(patternBytes, afterHeader);
  module.patterns_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes),
                          bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes + patternsPresent));
  module.patterns_.resize(patternBytes, 0);
  if (format.layout == PatternLayout::kFourChannelHalves) JoinFourChannelHalves(module.patterns_);

  const std::size_t sampleAt = headerBytes + patternBytes;
  const std::size_t samplesPresent =
      std::min<std::size_t>(offset, bytes.size() > sampleAt ? bytes.size() - sampleAt : 0);
  module.bytesMissing_ = (patternBytes - patternsPresent) + (offset - samplesPresent);
  // A loop may run past its sample into the next one, as Paula reads on through memory; past
  // the last sample it reads silence.
  std::size_t memoryEnd = offset;
  for (const SampleHeader& sample : module.samples_)
    if (sample.replenWords > 1)
      memoryEnd = std::max<std::size_t>(memoryEnd, sample.offset + 2u * (sample.repeatWords + sample.replenWords));
  module.sampleData_.resize(memoryEnd, 0);
  const std::span<const std::uint8_t> held = bytes.subspan(std::min(sampleAt, bytes.size()), samplesPresent);
  std::transform(held.begin(), held.end(), module.sampleData_.begin(),
                 [](std::uint8_t b) { return static_cast<std::int8_t>(b); });
  return module;
}

std::size_t Module::memoryBytes() const { return patterns_.size() + declaredSampleBytes_; }

Note Module::note(int pattern, int row, int channel) const {
  const auto channels = static_cast<std::size_t>(channelCount_);
  const std::size_t at = ((static_cast<std::size_t>(pattern) * kRowsPerPattern + static_cast<std::size_t>(row)) *
                              channels +
                          static_cast<std::size_t>(channel)) *
                         kCellBytes;
  const std::uint8_t* cell = patterns_.data() + at;
  Note note;
  note.period = static_cast<std::uint16_t>((cell[0] & 0x0F) << 8 | cell[1]);
  note.sample = static_cast<std::uint8_t>((cell[0] & 0xF0) | cell[2] >> 4);
  note.effect = cell[2] & 0x0F;
  note.param = cell[3];
  return note;
}

}  // namespace target::sound
