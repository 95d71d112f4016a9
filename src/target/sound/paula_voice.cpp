#include "target/sound/paula_voice.h"

#include <algorithm>
#include <atomic>

#include "target/sound/paula_voice_lanes.h"

namespace target::sound {
namespace {

std::atomic<bool> groupMixAllowed{true};
std::atomic<bool> wideGroupMixAllowed{true};

// One stretch of a block, to the block's end or the end of the request: the loops below
// run without a branch per sample, the gain fixed for the whole stretch.
struct Stretch {
  const std::int8_t* block;
  std::uint32_t bytes;  // the block's length
  std::uint64_t position;
  std::uint64_t step;
  std::size_t frames;
  std::int8_t after;  // the byte that follows the block's last one (linear only)
  std::size_t readable;  // bytes of sample memory from the block's start on
};

inline int LinearSample(const Stretch& s, std::uint64_t position) {
  const std::uint64_t index = position >> 32;
  const int s0 = s.block[index];
  const int s1 = index + 1 < s.bytes ? s.block[index + 1] : s.after;
  const int fraction = static_cast<int>((position >> 24) & 0xFF);
  return s0 * 256 + (s1 - s0) * fraction;  // sample * 256
}

#ifdef XMAS93_GROUP_MIX

// The group mix of each instruction set: one kernel, compiled once per vector width.
namespace sse41 {
using Lanes = Sse41Lanes;
#define XMAS93_LANES_TARGET XMAS93_SSE41
#include "target/sound/paula_voice_groups.inc"
#undef XMAS93_LANES_TARGET
}  // namespace sse41

#ifdef XMAS93_AVX2
namespace avx2 {
using Lanes = Avx2Lanes;
#define XMAS93_LANES_TARGET XMAS93_AVX2
#include "target/sound/paula_voice_groups.inc"
#undef XMAS93_LANES_TARGET
}  // namespace avx2
#endif

enum class GroupMix { kNone, kSse41, kAvx2 };

GroupMix GroupMixToUse() {
  if (!groupMixAllowed.load(std::memory_order_relaxed)) return GroupMix::kNone;
#if defined(__x86_64__) || defined(__i386__)
  static const bool haveSse41 = __builtin_cpu_supports("sse4.1");
  static const bool haveAvx2 = __builtin_cpu_supports("avx2");
  if (haveAvx2 && wideGroupMixAllowed.load(std::memory_order_relaxed)) return GroupMix::kAvx2;
  return haveSse41 ? GroupMix::kSse41 : GroupMix::kNone;
#else
  return GroupMix::kSse41;
#endif
}
#endif

// Adds (sample * gain) >> kShift into one side's sums, or into both with their own gains when
// the other side takes a share. kStore writes its side instead of adding to it (the first
// voice on a side). The group mix takes what it can of the stretch; the scalar loop does the
// rest: all of it on a CPU without SSE4.1, or where a frame steps a byte or more.
template <Interpolation kMode, bool kBothSides, bool kStore, int kShift>
std::uint64_t AddStretch(const Stretch& s, std::int32_t* own, std::int32_t* other, int ownGain, int otherGain) {
  std::uint64_t position = s.position;
  std::size_t i = 0;
#ifdef XMAS93_GROUP_MIX
  switch (GroupMixToUse()) {
    case GroupMix::kNone:
      break;
    case GroupMix::kSse41:
      i = sse41::AddGroups<kMode, kBothSides, kStore, kShift>(s, own, other, ownGain, otherGain, position);
      break;
    case GroupMix::kAvx2:
#ifdef XMAS93_AVX2
      i = avx2::AddGroups<kMode, kBothSides, kStore, kShift>(s, own, other, ownGain, otherGain, position);
#endif
      break;
  }
#endif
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
        own[i] = (a * ownGain) >> kShift;
        own[i + 1] = (b * ownGain) >> kShift;
        own[i + 2] = (c * ownGain) >> kShift;
        own[i + 3] = (d * ownGain) >> kShift;
      } else {
        own[i] += (a * ownGain) >> kShift;
        own[i + 1] += (b * ownGain) >> kShift;
        own[i + 2] += (c * ownGain) >> kShift;
        own[i + 3] += (d * ownGain) >> kShift;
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
      own[i] = (sample * ownGain) >> kShift;
    } else {
      own[i] += (sample * ownGain) >> kShift;
    }
    if constexpr (kBothSides) other[i] += (sample * otherGain) >> kShift;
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
  // Tracker quirk: a one-word block is how the tracker parks a one-shot sample once it has
  // played: it loops two bytes that trackers keep silent. A zero length (an empty sample slot) parks it too,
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
  // Period 0 stops the fetches: the DAC holds its last value. The step is worked out again
  // only when the period or the rate changed, a division saved on most mixes.
  if (period_ != stepPeriod_ || rate != stepRate_) {
    stepPeriod_ = period_;
    stepRate_ = rate;
    step_ = period_ == 0 ? 0
                         : (std::uint64_t{kPaulaClockHz} << 32) / (std::uint64_t{period_} * static_cast<std::uint64_t>(rate));
  }
  const std::uint64_t step = step_;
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
                    nextAudible ? memory[pointer_] : std::int8_t{0}, memory.size() - blockStart_};
    position_ = stretch(s, done);
    done += count;
  }
}

void AllowGroupMix(bool allowed) { groupMixAllowed.store(allowed, std::memory_order_relaxed); }
void AllowWideGroupMix(bool allowed) { wideGroupMixAllowed.store(allowed, std::memory_order_relaxed); }

namespace {

// The stretch adder for one combination of the mix's choices, picked once per call.
using StretchAdder = std::uint64_t (*)(const Stretch&, std::int32_t*, std::int32_t*, int, int);

template <Interpolation kMode, int kShift>
StretchAdder PickAdder(bool store, bool bothSides) {
  if (store) return &AddStretch<kMode, false, true, kShift>;
  return bothSides ? &AddStretch<kMode, true, false, kShift> : &AddStretch<kMode, false, false, kShift>;
}

}  // namespace

void PaulaVoice::MixAdd(std::span<const std::int8_t> memory, std::int32_t* own, std::int32_t* other,
                        std::size_t frames, int rate, Interpolation interpolation, Rounding rounding, int ownLevel,
                        int otherLevel, bool overwriteOwn) {
  const bool linear = interpolation == Interpolation::kLinear;
  const bool eachVoice = rounding == Rounding::kEachVoice;
  // Linear samples carry 8 bits of fraction. Summed, the gains drop those 8 bits to stay in 32
  // bits; rounded on its own, each product drops them with the level's 8.
  const int gainShift = linear && !eachVoice ? 8 : 0;
  const int ownGain = (volume_ * ownLevel) >> gainShift;
  const int otherGain = (volume_ * otherLevel) >> gainShift;
  const bool store = overwriteOwn && otherGain == 0;
  auto silence = [&](std::size_t from) {
    if (!overwriteOwn) return;
    std::fill(own + from, own + frames, 0);
  };
  if (ownGain == 0 && otherGain == 0) {
    // Silent, but the DMA runs on: the voice must be where it would have been.
    Walk(memory, frames, rate, [](const Stretch& s, std::size_t) { return s.position + s.step * s.frames; }, [](std::size_t) {});
    return silence(0);
  }
  if (overwriteOwn && !store) {
    silence(0);  // both sides take a share: add onto a cleared side
  }
  const bool bothSides = otherGain != 0;
  const StretchAdder add = !eachVoice ? (linear ? PickAdder<Interpolation::kLinear, 0>(store, bothSides)
                                                : PickAdder<Interpolation::kNearest, 0>(store, bothSides))
                                      : (linear ? PickAdder<Interpolation::kLinear, 16>(store, bothSides)
                                                : PickAdder<Interpolation::kNearest, 8>(store, bothSides));
  Walk(
      memory, frames, rate,
      // A voice mixed to one side has no other side: no offset may be applied to its null.
      [&](const Stretch& s, std::size_t at) { return add(s, own + at, other ? other + at : nullptr, ownGain, otherGain); },
      [&](std::size_t from) {
        if (store) silence(from);
      });
}

}  // namespace target::sound
