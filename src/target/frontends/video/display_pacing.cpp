/*
 * Maps display refresh times onto the emulated frame sequence. PickAtVsync does the mapping,
 * CountJudder replays it over a span to tally repeats and skips, and BlendImages mixes two
 * pictures by a weight on the same 1/256 scale.
 */
#include "target/frontends/video/display_pacing.h"

#include <cmath>

namespace target {

// The product of time, rate and 256 can outgrow 64 bits, hence the 128-bit steps. At 10 Hz,
// 250,000,000 ns is 2.5 frames: n256 is 640, giving frame 2 and weight 128.
VsyncPick PickAtVsync(Nanoseconds vsyncNs, std::int64_t rateNumerator, std::int64_t rateDenominator) {
  // In 1/256ths of a frame, whole numbers: t * rate * 256.
  const auto n256 = static_cast<std::uint64_t>(static_cast<unsigned __int128>(vsyncNs) * rateNumerator * 256 /
                                               (static_cast<unsigned __int128>(rateDenominator) * kNanosecondsPerSecond));
  return {n256 / 256, static_cast<std::uint32_t>(n256 % 256)};
}

JudderCount CountJudder(std::int64_t rateNumerator, std::int64_t rateDenominator, double displayHz, double seconds,
                        Nanoseconds phaseNs) {
  JudderCount c;
  const auto vsyncs = static_cast<std::uint64_t>(std::floor(seconds * displayHz));
  // Computed from k afresh, so nanosecond rounding does not accumulate.
  const auto vsyncAt = [&](std::uint64_t k) {
    return phaseNs + static_cast<Nanoseconds>(std::llround(static_cast<double>(k) * 1e9 / displayHz));
  };
  const std::uint64_t first = PickAtVsync(vsyncAt(0), rateNumerator, rateDenominator).frame;
  std::uint64_t last = first;
  // The first vsync is counted here, which is why the loop starts at 1.
  c.framesShown = 1;
  for (std::uint64_t k = 1; k < vsyncs; ++k) {
    const std::uint64_t frame = PickAtVsync(vsyncAt(k), rateNumerator, rateDenominator).frame;
    if (frame == last) {
      ++c.repeats;
    } else {
      ++c.framesShown;
      if (frame - last >= 2) ++c.doubleSteps;
      // Going from frame 5 to 7 drops one; shown plus dropped thus equals made.
      c.framesDropped += frame - last - 1;
    }
    last = frame;
  }
  c.vsyncs = vsyncs;
  c.framesMade = last - first + 1;
  return c;
}

// `b` needs at least as many pixels as `a`, and weight must stay within 0..256. Channels 100 and
// 200 at weight 64 give 125; alpha comes out opaque.
void BlendImages(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::uint32_t weight,
                 std::vector<std::uint32_t>& out) {
  out.resize(a.size());
  const std::uint32_t iw = 256 - weight;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint32_t pixel = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t ca = (a[i] >> shift) & 255, cb = (b[i] >> shift) & 255;
      pixel |= ((ca * iw + cb * weight + 128) >> 8) << shift;
    }
    out[i] = pixel;
  }
}

}  // namespace target
