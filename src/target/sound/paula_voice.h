// One Amiga audio channel as the replayer drives it: the registers the tracker writes
// (pointer, length, period, volume) and the DMA engine behind them. A started channel plays
// its block of sample memory, then reloads pointer and length from the registers and carries
// on, so a write while it plays takes effect only when the current block ends — the heart of
// the tracker's sample swapping and looping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace target::sound {

enum class Interpolation { kNearest, kLinear };

// Where a voice's products lose their low bits. kSum: nothing is lost until the sums are
// packed, as the replayer renders on its own. kEachVoice: each voice's sample * volume * level
// is rounded down to kChannelFullScale's scale before it is added, as the kit's mixer has
// always done; its devices sound exactly that.
enum class Rounding { kSum, kEachVoice };

inline constexpr std::uint32_t kPaulaClockHz = 3'546'895;  // PAL colour clock / period = sample rate
// A sample at -128, Paula volume 64, channel level 256: the largest magnitude of a voice rounded
// on its own (Rounding::kEachVoice).
inline constexpr std::int32_t kChannelFullScale = 128 * 64;

class PaulaVoice {
 public:
  // Registers. Pointer and length are latched only when DMA starts or a block ends.
  void SetPointer(std::uint32_t byteOffset) { pointer_ = byteOffset; }
  void SetLengthWords(std::uint16_t words) { lengthWords_ = words; }
  void SetPeriod(std::uint16_t period) { period_ = period; }
  void SetVolume(std::uint16_t volume) { volume_ = volume > 64 ? 64 : volume; }

  void StopDma() { dmaOn_ = false; }
  // Starting a stopped channel latches the registers at once; a running one is left alone.
  void StartDma();

  // Adds this channel into the two sides' sums (frame i at own[i] and other[i]):
  // sample * volume * ownLevel to its own side, * otherLevel to the other (0 leaves it alone),
  // rounded as `rounding` says (kSum: linear samples come 256 times finer and their gains
  // 256 times smaller; kEachVoice: each product >> 8, so a level of 256 keeps the sample * volume).
  // The DMA moves on whatever the levels. overwriteOwn: the own side holds nothing yet (this
  // voice is its first), so it is written, not added to; the other side is always added to.
  // Both point at `frames` sums, whether or not the other side takes a share.
  void MixAdd(std::span<const std::int8_t> memory, std::int32_t* own, std::int32_t* other, std::size_t frames,
              int rate, Interpolation interpolation, Rounding rounding, int ownLevel, int otherLevel,
              bool overwriteOwn);

  std::uint16_t period() const { return period_; }
  std::uint16_t volume() const { return volume_; }
  bool dmaOn() const { return dmaOn_; }
  bool idle() const { return !dmaOn_ || idle_; }  // nothing audible: stopped or on a one-shot's end
  std::uint32_t blockStart() const { return blockStart_; }  // the block being played now
  std::uint32_t blockBytes() const { return blockBytes_; }
  std::uint32_t pointerRegister() const { return pointer_; }
  std::uint16_t lengthRegister() const { return lengthWords_; }
  std::uint64_t position() const { return position_; }  // 32.32 fixed point, bytes into the block

 private:
  void Latch(std::uint32_t pointer, std::uint16_t words, std::size_t memorySize);
  // Runs the DMA through `frames` frames: stretch(s, at) for each stretch inside one block
  // (returning the position after it), silence(from) once nothing plays from frame `from` on.
  template <typename StretchFn, typename SilenceFn>
  void Walk(std::span<const std::int8_t> memory, std::size_t frames, int rate, StretchFn&& stretch,
            SilenceFn&& silence);

  std::uint32_t pointer_ = 0;
  std::uint16_t lengthWords_ = 0;
  std::uint16_t period_ = 0;
  std::uint16_t volume_ = 0;
  bool dmaOn_ = false;
  bool latchPending_ = false;  // DMA started; the block below begins at the next mix
  std::uint32_t startPointer_ = 0;
  std::uint16_t startWords_ = 0;
  bool idle_ = true;
  std::uint32_t blockStart_ = 0;
  std::uint32_t blockBytes_ = 0;
  std::uint64_t position_ = 0;
  // The DMA's 32.32 step per output frame, for the period and rate it was worked out for.
  std::uint16_t stepPeriod_ = 0;
  int stepRate_ = 0;
  std::uint64_t step_ = 0;
};

// The mix runs sixteen frames at a time with SSE4.1 (or AVX2) where the CPU has it, with the
// scalar loop's arithmetic. Tests and benchmarks switch that off (for every voice, from the next
// mix) to hold the scalar loop to the same sums.
void AllowGroupMix(bool allowed);
// Where the CPU has AVX2 the group mix runs in 256-bit vectors; switched off, in SSE4.1's
// 128-bit ones, so that tests hold both to the scalar loop on one machine.
void AllowWideGroupMix(bool allowed);

}  // namespace target::sound
