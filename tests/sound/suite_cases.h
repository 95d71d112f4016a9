// The files of the public MOD player suite whose right channel holds what ProTracker plays,
// and how much of each a comparison takes. Shared by the suite's own test and the libopenmpt
// comparison, so both measure the same thing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "target/sound/replayer.h"

namespace sound_test {

enum class ComparedSpan {
  kFirstRun,
  // The song's second run, straight after the first. For a recording made in a tracker that
  // had played the song before: its timer already ran at the song's tempo on the first tick,
  // where a fresh start runs that tick at 125 BPM and every later event comes one tick-length
  // difference early.
  kSecondRun,
};

struct LeftRightCase {
  const char* file;
  ComparedSpan span = ComparedSpan::kFirstRun;
  int untilRow = 0;  // when not 0, the run is compared only up to (not including) this row of order 0
};

extern const std::vector<LeftRightCase> kLeftRightCases;

// Every file of the suite, and whether each side of our rendering agrees with the reference
// player's rendering of the same side (10 ms envelope and strongest-peak pitch, window by
// window, with the two players' drift taken out). Where it does not yet, why: a fix that makes
// one agree flips its entry.
struct ReferenceCase {
  const char* file;
  bool agrees;
  const char* reason = "";  // where it does not: which player does what ProTracker does
};

extern const std::vector<ReferenceCase> kReferenceCases;

// Output frames (at `rate`) before the first tick for which `reached` holds; nullopt-like -1
// when it never does within `maxTicks`.
long long FramesUntilTick(const target::sound::Module& module, int rate,
                          const std::function<bool(const target::sound::Replayer&)>& reached,
                          int maxTicks = 100000);

// 44,100 Hz stereo, nearest, hard Amiga panning: the span of the case.
std::vector<std::int16_t> RenderComparedSpan(const target::sound::Module& module, const LeftRightCase& c);

}  // namespace sound_test
