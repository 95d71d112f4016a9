/*
 * Lays a ModFile out as bytes in one buffer whose full size is worked out before anything is
 * written. The counts, the order list and the tag are checked first because the offsets depend on
 * them; names, sample fields and cells are checked as they are stored. Any refusal throws, so a
 * caller never receives a half-written file.
 */
#include "target/sound/module_writer.h"

#include <algorithm>
#include <stdexcept>

namespace target::sound {
namespace {

constexpr std::size_t kTitleBytes = 20;
constexpr std::size_t kNameBytes = 22;
constexpr std::size_t kRecordBytes = 30;
// The record counts words in 16 bits, so the limit is 65535 words, or 131070 bytes.
constexpr std::size_t kMostSampleBytes = 2 * 0xFFFF;

// Never returns, so the code after a failed check may rely on the condition it tested.
void Refuse(const std::string& why) { throw std::invalid_argument("module cannot be written: " + why); }

// Writes no terminator or padding: a shorter text relies on the buffer being zero-filled, and one
// of full width ends without a zero.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text, std::size_t width,
             const char* what) {
  if (text.size() > width) Refuse(std::string(what) + " longer than " + std::to_string(width) + " characters: " + text);
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// High byte first. The value comes in wider than 16 bits so that an overflow is refused, not cut
// off.
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  if (v > 0xFFFF) Refuse("a sample field past 16 bits");
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}

void PutRecord(std::vector<std::uint8_t>& out, std::size_t at, const ModFileSample& s, bool loopStartInBytes) {
  if (s.data.size() % 2 != 0) Refuse("sample " + s.name + " has an odd number of bytes");
  if (s.data.size() > kMostSampleBytes) Refuse("sample " + s.name + " is longer than 128 KiB");
  PutText(out, at, s.name, kNameBytes, "sample name");
  PutWord(out, at + 22, static_cast<std::uint32_t>(s.data.size() / 2));
  out[at + 24] = s.finetune;
  out[at + 25] = s.volume;
  // Doubling can overflow the field: a start of 0x8000 words becomes 0x10000 and is refused.
  PutWord(out, at + 26, loopStartInBytes ? 2u * s.loopStartWords : s.loopStartWords);
  PutWord(out, at + 28, s.loopLengthWords);
}

// The sample number is split around the period: sample 0x1F, period 0x358, effect 0xC give the
// bytes 13 58 FC, then the parameter.
void PutCell(std::vector<std::uint8_t>& out, std::size_t at, const ModFileCell& c) {
  if (c.period > 0xFFF || c.effect > 0xF) Refuse("a pattern cell out of range");
  out[at] = static_cast<std::uint8_t>((c.sample & 0xF0) | (c.period >> 8));
  out[at + 1] = static_cast<std::uint8_t>(c.period);
  out[at + 2] = static_cast<std::uint8_t>((c.sample & 0x0F) << 4 | c.effect);
  out[at + 3] = c.param;
}

}  // namespace

std::vector<std::uint8_t> WriteModFile(const ModFile& file) {
  const bool old = file.layout == ModFileLayout::k15Samples;
  const std::size_t slots = old ? 15 : kMaxSamples;
  if (file.samples.size() > slots) Refuse("more than " + std::to_string(slots) + " samples");
  if (file.orders.empty() || file.orders.size() > kOrderListSize) Refuse("an order list of 1..128 entries is needed");
  // Needs the non-empty order list checked above; it also refuses a file without patterns.
  if (*std::max_element(file.orders.begin(), file.orders.end()) >= file.patterns.size())
    Refuse("the order list names a pattern that is not stored");
  if (old ? !file.tag.empty() : !(file.tag.empty() || file.tag.size() == 4))
    Refuse("a tag is 4 characters, and a 15-sample file has none");

  // With 15 slots the song length is at 470 and the patterns at 600; with 31 and a 4-character
  // tag, at 950 and 1084.
  const std::size_t songAt = kTitleBytes + slots * kRecordBytes;
  const std::size_t patternsAt = songAt + 2 + kOrderListSize + file.tag.size();
  std::size_t sampleBytes = 0;
  for (const ModFileSample& s : file.samples) sampleBytes += s.data.size();
  std::vector<std::uint8_t> out(patternsAt + file.patterns.size() * kPatternBytes + sampleBytes, 0);

  PutText(out, 0, file.title, kTitleBytes, "title");
  ModFileSample empty;
  // The default volume is 64, which an unused slot must not carry.
  empty.volume = 0;
  for (std::size_t slot = 0; slot < slots; ++slot)
    PutRecord(out, kTitleBytes + slot * kRecordBytes, slot < file.samples.size() ? file.samples[slot] : empty, old);
  out[songAt] = static_cast<std::uint8_t>(file.orders.size());
  out[songAt + 1] = file.restart;
  std::copy(file.orders.begin(), file.orders.end(), out.begin() + static_cast<std::ptrdiff_t>(songAt + 2));
  std::copy(file.tag.begin(), file.tag.end(), out.begin() + static_cast<std::ptrdiff_t>(songAt + 2 + kOrderListSize));

  std::size_t at = patternsAt;
  for (const ModFilePattern& pattern : file.patterns) {
    for (const ModFileCell& cell : pattern) {
      PutCell(out, at, cell);
      at += 4;
    }
  }
  // Sample data follows without gaps in slot order, as the records hold lengths but no offsets.
  for (const ModFileSample& s : file.samples) {
    std::transform(s.data.begin(), s.data.end(), out.begin() + static_cast<std::ptrdiff_t>(at),
                   [](std::int8_t v) { return static_cast<std::uint8_t>(v); });
    at += s.data.size();
  }
  return out;
}

}  // namespace target::sound
