// The speaker's filter over a whole buffer in stretches side by side: four in 128-bit vectors
// where the CPU has SSE4.1, eight in 256-bit ones where it has AVX2.
//
// One sample after the other, the filter is a chain of multiplies, each waiting on the one
// before, and the core idles beside it. But the filter forgets: two runs of it over the same
// input from different states meet within a few dozen samples and go on as one, to the bit,
// once both poles agree. So each stretch after the first starts kWarmUpFrames early from a guess
// (the input it starts on), the stretches run side by side in vector lanes, and each guess is
// checked: a stretch whose state on reaching its first own frame is exactly the state its
// neighbour ended on gives exactly what one pass in order would have given; one that is not
// (a guess stuck a step away on a held level) is filtered again in order from the true state.
// Nothing of a stretch is written before its check, so the output is the same to the bit either
// way, and only the time differs.
#include <atomic>

#include "target/audio/speaker_filter.h"
#include "target/audio/speaker_filter_lane_ops.h"

namespace target::audio {
namespace {

std::atomic<SpeakerLowPass::LaneWidth> widestAllowed{SpeakerLowPass::LaneWidth::k256};

#ifdef XMAS93_FILTER_LANES

// What the lanes take and give, each array one value per lane.
struct LaneJob {
  const std::int16_t* stereo;
  const std::size_t* start;  // each lane's first frame
  std::size_t steps;         // frames each lane filters
  std::size_t warmUp;        // the step whose state is checked
  std::int32_t coefficient;
  std::int32_t* first;       // in: each lane's starting state; out: its state at the end
  std::int32_t* second;
  std::int32_t* entryFirst;  // each lane's state on reaching step `warmUp`
  std::int32_t* entrySecond;
  std::int32_t* levels;      // lane j's levels from levels + j * steps on
};

// The filter's lanes of each instruction set: one kernel, compiled once per width.
namespace sse41 {
using Ops = Sse41FilterOps;
#define XMAS93_FILTER_TARGET XMAS93_FILTER_SSE41
#include "target/audio/speaker_filter_lanes.inc"
#undef XMAS93_FILTER_TARGET
}  // namespace sse41

#ifdef XMAS93_FILTER_AVX2
namespace avx2 {
using Ops = Avx2FilterOps;
#define XMAS93_FILTER_TARGET XMAS93_FILTER_AVX2
#include "target/audio/speaker_filter_lanes.inc"
#undef XMAS93_FILTER_TARGET
}  // namespace avx2
#endif

#endif

}  // namespace

SpeakerLowPass::LaneWidth SpeakerLowPass::LanesToUse() {
  const LaneWidth allowed = widestAllowed.load(std::memory_order_relaxed);
#if defined(__x86_64__) || defined(__i386__)
  static const bool haveSse41 = __builtin_cpu_supports("sse4.1");
  static const bool haveAvx2 = __builtin_cpu_supports("avx2");
  if (haveAvx2 && allowed >= LaneWidth::k256) return LaneWidth::k256;
  return haveSse41 && allowed >= LaneWidth::k128 ? LaneWidth::k128 : LaneWidth::kNone;
#else
  (void)allowed;
  return LaneWidth::kNone;
#endif
}

void SpeakerLowPass::AllowLanes(LaneWidth widest) { widestAllowed.store(widest, std::memory_order_relaxed); }

bool SpeakerLowPass::FiltersInLanes(std::size_t frames) {
  return frames >= kMinLaneFrames && LanesToUse() != LaneWidth::kNone;
}

template <class Kernel>
void SpeakerLowPass::ProcessInLanesWith(std::int16_t* stereo, std::size_t frames) {
  constexpr std::size_t kLanes = Kernel::kLanes, kWarmUp = kWarmUpFrames;
  // Lane 0 takes the first `steps` frames from the true state; lane j > 0 its `own` frames after
  // those of lane j - 1, starting kWarmUp frames before them. Every lane runs `steps` steps, a
  // whole number of blocks of kLanes; what is left at the end goes in order.
  const std::size_t own = (frames - kWarmUp) / kLanes / kLanes * kLanes;
  const std::size_t steps = own + kWarmUp;
  std::size_t start[kLanes];
  std::int32_t first[kLanes], second[kLanes], entryFirst[kLanes], entrySecond[kLanes];
  for (std::size_t j = 0; j < kLanes; ++j) {
    start[j] = j == 0 ? 0 : steps + (j - 1) * own - kWarmUp;
    const std::int32_t guess = std::int32_t{stereo[2 * start[j]]} * (1 << kStateFractionBits);
    first[j] = j == 0 ? first_ : guess;
    second[j] = j == 0 ? second_ : guess;
  }
  Kernel::Run({stereo, start, steps, kWarmUp, coefficient_, first, second, entryFirst, entrySecond, laneLevels_});

  // The lanes' reads are done: each stretch is written once its state has been checked.
  Kernel::WriteFrames(stereo, laneLevels_, steps);
  first_ = first[0];
  second_ = second[0];
  for (std::size_t j = 1; j < kLanes; ++j) {
    std::int16_t* const from = stereo + 2 * (start[j] + kWarmUp);
    if (entryFirst[j] == first_ && entrySecond[j] == second_) {
      Kernel::WriteFrames(from, laneLevels_ + j * steps + kWarmUp, own);
      first_ = first[j];
      second_ = second[j];
    } else {
      ProcessInOrder(from, own);
    }
  }
  const std::size_t done = steps + (kLanes - 1) * own;
  ProcessInOrder(stereo + 2 * done, frames - done);
}

void SpeakerLowPass::ProcessInLanes(std::int16_t* stereo, std::size_t frames) {
  switch (LanesToUse()) {
    case LaneWidth::kNone:
      break;
#ifdef XMAS93_FILTER_LANES
    case LaneWidth::k128:
      return ProcessInLanesWith<sse41::Kernel>(stereo, frames);
#endif
#ifdef XMAS93_FILTER_AVX2
    case LaneWidth::k256:
      return ProcessInLanesWith<avx2::Kernel>(stereo, frames);
#endif
    default:
      break;
  }
  ProcessInOrder(stereo, frames);
}

}  // namespace target::audio
