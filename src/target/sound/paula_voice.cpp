#include "target/sound/paula_voice.h"

#include <algorithm>

namespace target::sound {
namespace {

// One stretch of a block, to the block's end or the end of the request: the loops below
// run without a branch per sample, the gain fixed for the whole stretch.
struct Stretch {
  const std::int8_t* block;
  std::uint32_t bytes;  // the block's length
  std::uint64_t position;
  std::uint64_t step;
  std::size_t frames;
  std::int8_t after;  // the byte that follows the block's last one (linear only)
};

inline int LinearSample(const Stretch& s, std::uint64_t position) {
  const std::uint64_t index = position >> 32;
  const int s0 = s.block[index];
  const int s1 = index + 1 < s.bytes ? s.block[index + 1] : s.after;
  const int fraction = static_cast<int>((position >> 24) & 0xFF);
  return s0 * 256 + (s1 - s0) * fraction;  // sample * 256
}

template <Interpolation kMode>
std::uint64_t WriteStretch(const Stretch& s, std::int32_t* out, std::size_t stride, int gain) {
  std::uint64_t position = s.position;
  for (std::size_t i = 0; i < s.frames; ++i) {
    if constexpr (kMode == Interpolation::kNearest) {
      out[i * stride] = (s.block[position >> 32] * gain) >> 8;
    } else {
      out[i * stride] = (LinearSample(s, position) * gain) >> 16;
    }
    position += s.step;
  }
  return position;
}

// Adds into one side of interleaved stereo, or into both with their own gains when the other
// side takes a share.
// kStore writes its side instead of adding to it (the first voice on a side).
template <Interpolation kMode, bool kBothSides, bool kStore = false>
std::uint64_t AddStretch(const Stretch& s, std::int32_t* own, std::int32_t* other, int ownGain, int otherGain) {
  std::uint64_t position = s.position;
  std::size_t i = 0;
  if constexpr (kMode == Interpolation::kNearest && !kBothSides) {
    // The common case, four frames a step: four independent fetches keep the CPU busy while
    // the position moves on.
    const std::uint64_t step = s.step;
    for (; i + 4 <= s.frames; i += 4) {
      const int a = s.block[position >> 32];
      const int b = s.block[(position + step) >> 32];
      const int c = s.block[(position + 2 * step) >> 32];
      const int d = s.block[(position + 3 * step) >> 32];
      if constexpr (kStore) {
        own[2 * i] = a * ownGain;
        own[2 * i + 2] = b * ownGain;
        own[2 * i + 4] = c * ownGain;
        own[2 * i + 6] = d * ownGain;
      } else {
        own[2 * i] += a * ownGain;
        own[2 * i + 2] += b * ownGain;
        own[2 * i + 4] += c * ownGain;
        own[2 * i + 6] += d * ownGain;
      }
      position += 4 * step;
    }
  }
  for (; i < s.frames; ++i) {
    int sample;
    if constexpr (kMode == Interpolation::kNearest) {
      sample = s.block[position >> 32];
    } else {
      sample = LinearSample(s, position);  // * 256: the gains come in 256 times smaller
    }
    if constexpr (kStore) {
      own[2 * i] = sample * ownGain;
    } else {
      own[2 * i] += sample * ownGain;
    }
    if constexpr (kBothSides) other[2 * i] += sample * otherGain;
    position += s.step;
  }
  return position;
}

}  // namespace

void PaulaVoice::StartDma() {
  if (dmaOn_) return;
  dmaOn_ = true;
  latchPending_ = true;
  startPointer_ = pointer_;
  startWords_ = lengthWords_;
}

void PaulaVoice::Latch(std::uint32_t pointer, std::uint16_t words, std::size_t memorySize) {
  blockStart_ = pointer;
  const std::size_t available = blockStart_ < memorySize ? memorySize - blockStart_ : 0;
  blockBytes_ = static_cast<std::uint32_t>(std::min<std::size_t>(2u * words, available));
  // A one-word block is how the tracker parks a one-shot sample once it has played: it loops
  // two bytes that trackers keep silent. A zero length (an empty sample slot) parks it too,
  // and so does a block that starts beyond the sample memory a cut-short file left.
  idle_ = blockBytes_ <= 2;
}

template <typename StretchFn, typename SilenceFn>
void PaulaVoice::Walk(std::span<const std::int8_t> memory, std::size_t frames, int rate, StretchFn&& stretch,
                      SilenceFn&& silence) {
  if (latchPending_) {
    latchPending_ = false;
    Latch(startPointer_, startWords_, memory.size());
    position_ = 0;
  }
  if (!dmaOn_) return silence(0);
  if (idle_) {
    // Parked on a one-shot's end: the next block end (two bytes away) picks up whatever the
    // registers hold now.
    Latch(pointer_, lengthWords_, memory.size());
    position_ = 0;
    if (idle_) return silence(0);
  }
  // Period 0 stops the fetches: the DAC holds its last value.
  const std::uint64_t step =
      period_ == 0 ? 0
                   : (std::uint64_t{kPaulaClockHz} << 32) / (std::uint64_t{period_} * static_cast<std::uint64_t>(rate));
  std::size_t done = 0;
  while (done < frames) {
    const std::uint64_t end = std::uint64_t{blockBytes_} << 32;
    if (position_ >= end) {
      // End of block: the registers name the next one (the loop, or a swapped-in sample).
      position_ -= end;
      Latch(pointer_, lengthWords_, memory.size());
      if (idle_) {
        position_ = 0;
        return silence(done);
      }
      continue;
    }
    const std::size_t left = frames - done;
    const std::size_t count =
        step == 0 ? left : static_cast<std::size_t>(std::min<std::uint64_t>((end - position_ + step - 1) / step, left));
    const bool nextAudible = lengthWords_ > 1 && pointer_ < memory.size();
    const Stretch s{memory.data() + blockStart_, blockBytes_, position_, step, count,
                    nextAudible ? memory[pointer_] : std::int8_t{0}};
    position_ = stretch(s, done);
    done += count;
  }
}

void PaulaVoice::Mix(std::span<const std::int8_t> memory, std::int32_t* out, std::size_t stride,
                     std::size_t frames, int rate, Interpolation interpolation, int level) {
  const int gain = volume_ * level;
  Walk(
      memory, frames, rate,
      [&](const Stretch& s, std::size_t at) {
        return interpolation == Interpolation::kNearest ? WriteStretch<Interpolation::kNearest>(s, out + at * stride, stride, gain)
                                                        : WriteStretch<Interpolation::kLinear>(s, out + at * stride, stride, gain);
      },
      [&](std::size_t from) {
        for (std::size_t i = from; i < frames; ++i) out[i * stride] = 0;
      });
}

void PaulaVoice::MixAdd(std::span<const std::int8_t> memory, std::int32_t* own, std::int32_t* other,
                        std::size_t frames, int rate, Interpolation interpolation, int ownLevel, int otherLevel,
                        bool overwriteOwn) {
  // Linear samples carry 8 bits of fraction, so their gains drop 8 bits to stay in 32 bits.
  const int shift = interpolation == Interpolation::kLinear ? 8 : 0;
  const int ownGain = (volume_ * ownLevel) >> shift;
  const int otherGain = (volume_ * otherLevel) >> shift;
  const bool store = overwriteOwn && otherGain == 0;
  auto silence = [&](std::size_t from) {
    if (!overwriteOwn) return;
    for (std::size_t i = from; i < frames; ++i) own[2 * i] = 0;
  };
  if (ownGain == 0 && otherGain == 0) {
    // Silent, but the DMA runs on: the voice must be where it would have been.
    Walk(memory, frames, rate, [](const Stretch& s, std::size_t) { return s.position + s.step * s.frames; }, [](std::size_t) {});
    return silence(0);
  }
  if (overwriteOwn && !store) {
    silence(0);  // both sides take a share: add onto a cleared side
  }
  Walk(
      memory, frames, rate,
      [&](const Stretch& s, std::size_t at) {
        std::int32_t* const o = own + 2 * at;
        std::int32_t* const t = other + 2 * at;
        if (interpolation == Interpolation::kNearest) {
          if (store) return AddStretch<Interpolation::kNearest, false, true>(s, o, t, ownGain, otherGain);
          return otherGain != 0 ? AddStretch<Interpolation::kNearest, true>(s, o, t, ownGain, otherGain)
                                : AddStretch<Interpolation::kNearest, false>(s, o, t, ownGain, otherGain);
        }
        if (store) return AddStretch<Interpolation::kLinear, false, true>(s, o, t, ownGain, otherGain);
        return otherGain != 0 ? AddStretch<Interpolation::kLinear, true>(s, o, t, ownGain, otherGain)
                              : AddStretch<Interpolation::kLinear, false>(s, o, t, ownGain, otherGain);
      },
      [&](std::size_t from) {
        if (store) silence(from);
      });
}

}  // namespace target::sound
