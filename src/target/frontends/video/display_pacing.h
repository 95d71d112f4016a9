// What a display of another refresh rate shows of the emulated frames (made at 70.086 Hz):
// at each host vsync the newest frame taken by then, or — blended — the two frames around the
// vsync mixed by how far it lies between them. And how often a frame is never shown.
#pragma once

#include <cstdint>
#include <vector>

#include "target/machine/costs.h"

namespace target {

struct VsyncPick {
  std::uint64_t frame;   // the newest frame at the vsync: frame n is taken at n / rate
  std::uint32_t weight;  // of frame + 1, in 1/256ths: how far the vsync is towards it
};

// The frames around the vsync at `vsyncNs`, with frames at rateNumerator / rateDenominator Hz.
VsyncPick PickAtVsync(Nanoseconds vsyncNs, std::int64_t rateNumerator, std::int64_t rateDenominator);

struct JudderCount {
  std::uint64_t vsyncs = 0;
  std::uint64_t framesMade = 0;     // emulated frames taken in the span
  std::uint64_t framesShown = 0;    // distinct frames some vsync showed
  std::uint64_t framesDropped = 0;  // made and never shown
  std::uint64_t doubleSteps = 0;    // vsyncs that moved on by two frames or more (a visible hitch)
  std::uint64_t repeats = 0;        // vsyncs that showed the same frame again (a stall)
};

// Counts over `seconds` of a display at displayHz (vsyncs at k / displayHz after `phaseNs`).
JudderCount CountJudder(std::int64_t rateNumerator, std::int64_t rateDenominator, double displayHz, double seconds,
                        Nanoseconds phaseNs = 0);

// The mix of two 0xAARRGGBB images, `weight` / 256 of `b`.
void BlendImages(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::uint32_t weight,
                 std::vector<std::uint32_t>& out);

}  // namespace target
