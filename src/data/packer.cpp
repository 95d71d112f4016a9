#include "data/packer.h"

namespace {

constexpr std::uint8_t kRunMarker = 0xFE;
constexpr std::uint8_t kCountContinues = 0xFF;
// Marker, one count byte and the value: a run of four or more equal bytes is shorter packed.
constexpr std::size_t kShortestPayingRun = 4;

void PutCount(std::vector<std::uint8_t>& out, std::size_t count) {
  for (; count >= kCountContinues; count -= kCountContinues) out.push_back(kCountContinues);
  out.push_back(static_cast<std::uint8_t>(count));
}

void PutRun(std::vector<std::uint8_t>& out, std::size_t count, std::uint8_t value) {
  out.push_back(kRunMarker);
  PutCount(out, count);
  out.push_back(value);
}

}  // namespace

std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> plain) {
  std::vector<std::uint8_t> out;
  // The unpacker reads one item before it looks at the size, so an empty file would come back
  // as one 1Ah: an empty expansion is written as a run of count 0 instead.
  if (plain.empty()) {
    PutRun(out, 0, 0);
    return out;
  }
  out.reserve(plain.size() / 2 + 16);
  for (std::size_t i = 0; i < plain.size();) {
    const std::uint8_t value = plain[i];
    std::size_t length = 1;
    while (i + length < plain.size() && plain[i + length] == value) ++length;
    // FEh can only travel inside a run, however short.
    if (value == kRunMarker || length >= kShortestPayingRun) {
      PutRun(out, length, value);
    } else {
      out.insert(out.end(), length, value);
    }
    i += length;
  }
  return out;
}
