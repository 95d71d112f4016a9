#include "target/runner/console/slowed_sound.h"

#include <algorithm>
#include <cmath>

namespace target {
namespace {

constexpr std::uint32_t kPhaseOne = 1u << 16;  // the phase in 16.16 fixed point: steps of 1/2^k are exact

}  // namespace

void SlowedSound::Render(double scale, std::int16_t* out, std::size_t frames, const Source& source) {
  if (frames == 0) return;
  if (scale <= 0) {
    // Paused: from the last sample heard down to silence, then silence; the source stands.
    for (std::size_t i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c) {
        const int v = last_[c];
        last_[c] = static_cast<std::int16_t>(v - (v > 0 ? 1 : v < 0 ? -1 : 0) * std::max(1, std::abs(v) / 64));
        out[2 * i + c] = last_[c];
      }
    paused_ = true;
    return;
  }
  if (paused_) fadeIn_ = kFadeFrames;  // going on again rises from silence
  paused_ = false;
  if (scale >= 1.0 && !stretching_) {
    source(out, frames);
  } else {
    if (!stretching_) {  // from the straight stream: go on from the frame last put out
      before_[0] = after_[0] = last_[0];
      before_[1] = after_[1] = last_[1];
      phase_ = kPhaseOne;
    }
    stretching_ = true;
    Stretch(static_cast<std::uint32_t>(std::lround(std::min(scale, 1.0) * kPhaseOne)), out, frames, source);
  }
  for (std::size_t i = 0; i < frames && fadeIn_ > 0; ++i, --fadeIn_)
    for (int c = 0; c < 2; ++c)
      out[2 * i + c] = static_cast<std::int16_t>(out[2 * i + c] * static_cast<int>(kFadeFrames - fadeIn_) /
                                                 static_cast<int>(kFadeFrames));
  last_[0] = out[2 * (frames - 1)];
  last_[1] = out[2 * (frames - 1) + 1];
}

void SlowedSound::Stretch(std::uint32_t step, std::int16_t* out, std::size_t frames, const Source& source) {
  // Before output i the phase has moved phase_ + i * step; each whole unit takes a source frame.
  const std::uint64_t end = std::uint64_t{phase_} + std::uint64_t{step} * (frames - 1);
  const auto needed = static_cast<std::size_t>(end / kPhaseOne);
  scratch_.resize(2 * std::max<std::size_t>(needed, 1));
  if (needed > 0) source(scratch_.data(), needed);
  std::size_t next = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    while (phase_ >= kPhaseOne) {
      phase_ -= kPhaseOne;
      before_[0] = after_[0], before_[1] = after_[1];
      after_[0] = scratch_[2 * next], after_[1] = scratch_[2 * next + 1];
      ++next;
    }
    for (int c = 0; c < 2; ++c)
      out[2 * i + c] = static_cast<std::int16_t>(
          before_[c] + static_cast<std::int32_t>((static_cast<std::int64_t>(after_[c] - before_[c]) * phase_) >> 16));
    phase_ += step;
  }
}

}  // namespace target
