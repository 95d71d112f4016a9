// The host audio stream: pulled by the window's audio thread, or by emulated time headless.
#include <algorithm>
#include <array>

#include "target/services/kit/kit.h"
#include "target/services/kit/playback.h"
#include "target/machine/machine.h"

namespace target {
namespace {

// Headless pulls wait until this many frames are due (10 ms), so the hot path stays a
// comparison; every call of the show that changes what is heard flushes exactly to its moment.
constexpr std::int64_t kPullBatchFrames = 480;
constexpr std::size_t kPullChunkFrames = 1024;

// Sample n belongs to emulated time n / kHostAudioRate s: frames due before `now`.
// In 128 bits: in 64 the products overflow after some 50 hours of emulated time.
std::int64_t FramesBefore(Nanoseconds now) {
  return static_cast<std::int64_t>(static_cast<__int128>(now) * kHostAudioRate / kNanosecondsPerSecond);
}
// The first moment at which `frames` frames are due.
Nanoseconds MomentOfFrames(std::int64_t frames) {
  return static_cast<Nanoseconds>((static_cast<__int128>(frames) * kNanosecondsPerSecond + kHostAudioRate - 1) /
                                  kHostAudioRate);
}

}  // namespace

void SoundKit::RenderHostAudio(std::int16_t* interleavedStereo, std::size_t frames) {
  if (playing_.load()) {
    const std::lock_guard lock(playbackMutex_);
    if (playback_) {
      playback_->chain.Render(interleavedStereo, frames);
      if (watchMusic_.load(std::memory_order_relaxed)) {
        const MusicView view = ReadMusicView(playback_->module, playback_->replayer, levels_.load());
        const std::lock_guard viewLock(viewMutex_);
        musicView_ = view;
      }
      if (!muted_.load()) return;
    }
  }
  std::fill_n(interleavedStereo, frames * kHostAudioChannels, std::int16_t{0});
}

MusicView SoundKit::musicView() const {
  if (!playing_.load()) return {};
  const std::lock_guard lock(viewMutex_);
  return musicView_;
}

void SoundKit::PullByEmulatedTime(HostAudioSink sink) {
  sink_ = std::move(sink);
  framesPulled_ = FramesBefore(machine_.nowNs());
  nextPullNs_ = sink_ ? MomentOfFrames(framesPulled_ + kPullBatchFrames)
                      : std::numeric_limits<Nanoseconds>::max();
}

void SoundKit::FlushPull() {
  if (sink_) PullUpTo(machine_.nowNs(), true);
}

void SoundKit::PullUpTo(Nanoseconds now, bool everything) {
  if (!sink_) return;
  const std::int64_t due = FramesBefore(now);
  if (!everything && due - framesPulled_ < kPullBatchFrames) {
    nextPullNs_ = MomentOfFrames(framesPulled_ + kPullBatchFrames);
    return;
  }
  std::array<std::int16_t, kPullChunkFrames * kHostAudioChannels> chunk;
  while (framesPulled_ < due) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(due - framesPulled_, kPullChunkFrames));
    RenderHostAudio(chunk.data(), n);
    sink_(chunk.data(), n);
    framesPulled_ += static_cast<std::int64_t>(n);
  }
  nextPullNs_ = MomentOfFrames(framesPulled_ + kPullBatchFrames);
}

}  // namespace target
