#include "makedata/music/mod_writer.h"

#include <algorithm>
#include <stdexcept>

namespace music {

const std::array<std::uint16_t, kNotes> kNotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

namespace {

void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text, std::size_t width) {
  if (text.size() > width) throw std::invalid_argument("module text too long: " + text);
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::size_t words) {
  if (words > 0xFFFF) throw std::invalid_argument("sample longer than 128 KB");
  out[at] = static_cast<std::uint8_t>(words >> 8);
  out[at + 1] = static_cast<std::uint8_t>(words & 0xFF);
}

void PutSampleRecord(std::vector<std::uint8_t>& out, std::size_t at, const ModSample* s) {
  if (s == nullptr) {
    PutWord(out, at + 28, 1);  // an empty slot still says "no loop" the way trackers write it
    return;
  }
  if (s->data.size() % 2 != 0 || s->loopStart % 2 != 0 || s->loopLength % 2 != 0 ||
      s->loopStart + s->loopLength > s->data.size() || s->volume > 64 || s->finetune > 15) {
    throw std::invalid_argument("sample cannot be stored: " + s->name);
  }
  PutText(out, at, s->name, 22);
  PutWord(out, at + 22, s->data.size() / 2);
  out[at + 24] = s->finetune;
  out[at + 25] = s->volume;
  PutWord(out, at + 26, s->loopLength ? s->loopStart / 2 : 0);
  PutWord(out, at + 28, s->loopLength ? s->loopLength / 2 : 1);
}

void PutCell(std::vector<std::uint8_t>& out, std::size_t at, const ModCell& c) {
  if (c.sample < 0 || c.sample > kSampleSlots || c.note < -1 || c.note >= kNotes || c.effect < 0 ||
      c.effect > 15 || c.param < 0 || c.param > 255) {
    throw std::invalid_argument("pattern cell out of range");
  }
  const int period = c.note >= 0 ? kNotePeriods[static_cast<std::size_t>(c.note)] : 0;
  out[at] = static_cast<std::uint8_t>((c.sample & 0xF0) | (period >> 8));
  out[at + 1] = static_cast<std::uint8_t>(period & 0xFF);
  out[at + 2] = static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | c.effect);
  out[at + 3] = static_cast<std::uint8_t>(c.param);
}

}  // namespace

std::vector<std::uint8_t> WriteModule(const ModSong& song) {
  if (song.samples.size() > kSampleSlots || song.orders.empty() || song.orders.size() > kOrderSlots) {
    throw std::invalid_argument("module needs 1..128 orders and at most 31 samples");
  }
  // The pattern count is read from the order list, so every stored pattern must be played.
  const std::size_t patternCount = *std::max_element(song.orders.begin(), song.orders.end()) + 1u;
  if (patternCount != song.patterns.size()) {
    throw std::invalid_argument("order list and patterns disagree");
  }
  std::size_t sampleBytes = 0;
  for (const ModSample& s : song.samples) sampleBytes += s.data.size();

  std::vector<std::uint8_t> out(kHeaderBytes + patternCount * kPatternBytes + sampleBytes, 0);
  PutText(out, 0, song.title, 20);
  for (int i = 0; i < kSampleSlots; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    PutSampleRecord(out, 20 + 30 * slot, slot < song.samples.size() ? &song.samples[slot] : nullptr);
  }
  out[950] = static_cast<std::uint8_t>(song.orders.size());
  out[951] = 127;
  std::copy(song.orders.begin(), song.orders.end(), out.begin() + 952);
  PutText(out, 1080, "M.K.", 4);

  std::size_t at = kHeaderBytes;
  for (const ModPattern& pattern : song.patterns) {
    for (const ModRow& row : pattern) {
      for (const ModCell& cell : row) {
        PutCell(out, at, cell);
        at += 4;
      }
    }
  }
  for (const ModSample& s : song.samples) {
    for (std::int8_t v : s.data) out[at++] = static_cast<std::uint8_t>(v);
  }
  return out;
}

}  // namespace music
