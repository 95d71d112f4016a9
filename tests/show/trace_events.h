// Reading a test machine's trace as palette writes and waits, with the palette they build.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace show_tests {

// One traced call with folded runs expanded, so every call is its own element.
struct Event {
  std::int64_t microseconds;
  std::string call;
};

inline std::vector<Event> Events(testing_support::TestMachine& t) {
  std::vector<Event> out;
  for (const auto& line : t.machine().trace().lines())
    for (std::uint64_t k = 0; k < line.count; ++k) out.push_back({line.microseconds, line.call});
  return out;
}

struct ColorWrite {
  int index, red, green, blue;
};

inline std::optional<ColorWrite> AsColorWrite(const std::string& call) {
  ColorWrite w{};
  if (std::sscanf(call.c_str(), "SetColor %d %d %d %d", &w.index, &w.red, &w.green, &w.blue) != 4)
    return std::nullopt;
  return w;
}

inline std::optional<int> AsWait(const std::string& call) {
  int ms = 0;
  if (std::sscanf(call.c_str(), "WaitMilliseconds %d", &ms) != 1) return std::nullopt;
  return ms;
}

using Palette = std::array<std::array<int, 3>, 256>;

// The palette as the traced SetColor calls leave it at each wait: (wait argument, palette).
// Starts from `start`; calls that set the DAC otherwise (LoadPalette) must be traced as SetColor.
struct PaletteAtWait {
  int milliseconds;
  Palette palette;
  std::size_t eventIndex;
};

inline std::vector<PaletteAtWait> PalettesAtWaits(const std::vector<Event>& events, Palette start = {}) {
  std::vector<PaletteAtWait> out;
  Palette p = start;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (const auto w = AsColorWrite(events[i].call)) {
      p[static_cast<std::size_t>(w->index)] = {w->red, w->green, w->blue};
    } else if (const auto ms = AsWait(events[i].call)) {
      out.push_back({*ms, p, i});
    }
  }
  return out;
}

inline int WaitTotal(const std::vector<Event>& events, std::size_t from = 0,
                     std::size_t to = static_cast<std::size_t>(-1)) {
  int total = 0;
  for (std::size_t i = from; i < events.size() && i < to; ++i)
    if (const auto ms = AsWait(events[i].call)) total += *ms;
  return total;
}

// Index of the first event at or after `from` whose call equals `call`; events.size() if none.
inline std::size_t Find(const std::vector<Event>& events, const std::string& call, std::size_t from = 0) {
  for (std::size_t i = from; i < events.size(); ++i)
    if (events[i].call == call) return i;
  return events.size();
}

inline std::vector<std::uint8_t> Bytes(std::size_t size, const std::function<std::uint8_t(std::size_t)>& at) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = at(i);
  return out;
}

}  // namespace show_tests
