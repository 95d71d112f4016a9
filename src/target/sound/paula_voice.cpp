#include "target/sound/paula_voice.h"

#include <algorithm>

namespace target::sound {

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

template <Interpolation kMode>
std::size_t PaulaVoice::MixRun(const std::int8_t* block, std::int32_t* out, std::size_t stride,
                               std::size_t frames, std::uint64_t step, int gain, std::int8_t after) {
  std::uint64_t position = position_;
  if constexpr (kMode == Interpolation::kNearest) {
    for (std::size_t i = 0; i < frames; ++i) {
      out[i * stride] = (block[position >> 32] * gain) >> 8;
      position += step;
    }
  } else {
    const std::uint64_t lastWhole = blockBytes_ - 1;
    for (std::size_t i = 0; i < frames; ++i) {
      const std::uint64_t index = position >> 32;
      const int s0 = block[index];
      const int s1 = index < lastWhole ? block[index + 1] : after;
      const int fraction = static_cast<int>((position >> 24) & 0xFF);
      const int sample = s0 * 256 + (s1 - s0) * fraction;
      out[i * stride] = (sample * gain) >> 16;
      position += step;
    }
  }
  position_ = position;
  return frames;
}

void PaulaVoice::Mix(std::span<const std::int8_t> memory, std::int32_t* out, std::size_t stride,
                     std::size_t frames, int rate, Interpolation interpolation, int level) {
  auto silence = [&](std::size_t from) {
    for (std::size_t i = from; i < frames; ++i) out[i * stride] = 0;
  };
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
  const int gain = volume_ * level;
  // Period 0 stops the fetches: the DAC holds its last value.
  const std::uint64_t step =
      period_ == 0 ? 0 : (std::uint64_t{kPaulaClockHz} << 32) / (std::uint64_t{period_} * static_cast<std::uint64_t>(rate));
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
    const std::size_t untilEnd = step == 0 ? left : static_cast<std::size_t>(std::min<std::uint64_t>((end - position_ + step - 1) / step, left));
    const std::int8_t* block = memory.data() + blockStart_;
    std::int32_t* at = out + done * stride;
    if (interpolation == Interpolation::kNearest) {
      done += MixRun<Interpolation::kNearest>(block, at, stride, untilEnd, step, gain, 0);
    } else {
      const bool nextAudible = lengthWords_ > 1 && pointer_ < memory.size();
      const std::int8_t after = nextAudible ? memory[pointer_] : 0;
      done += MixRun<Interpolation::kLinear>(block, at, stride, untilEnd, step, gain, after);
    }
  }
}

}  // namespace target::sound
