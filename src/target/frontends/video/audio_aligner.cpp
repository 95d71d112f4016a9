/*
 * Queues incoming stereo sound and releases it against a count of video frames, which is the
 * timeline both sides are measured on. Push fills the queue, Release runs as the video grows, and
 * Finish settles the exact length once at the end. Released, padded and waiting audio together say
 * how far the sound has got; dropped audio leaves that sum.
 */
#include "target/frontends/video/audio_aligner.h"

#include <algorithm>

namespace target {

AudioAligner::AudioAligner(std::int64_t rateNumerator, std::int64_t rateDenominator, int sampleRateHz,
                           std::size_t slackFrames)
    : rateNumerator_(rateNumerator), rateDenominator_(rateDenominator), sampleRateHz_(sampleRateHz),
      slack_(slackFrames) {}

// Rounds down, so a partial sample waits for a later video frame. The count is taken from the
// total, not added up per frame, so the rounding does not build up.
std::uint64_t AudioAligner::AudioFramesFor(std::uint64_t videoFrames) const {
  // Whole numbers, so a recording of hours still ends on the exact sample (64 bits last for
  // centuries of frames).
  return videoFrames * static_cast<std::uint64_t>(sampleRateHz_) * static_cast<std::uint64_t>(rateDenominator_) /
         static_cast<std::uint64_t>(rateNumerator_);
}

void AudioAligner::Push(const std::int16_t* interleavedStereo, std::size_t frames) {
  waiting_.insert(waiting_.end(), interleavedStereo, interleavedStereo + 2 * frames);
}

// The caller keeps `frames` within what is waiting; the factor 2 turns stereo pairs into samples.
void AudioAligner::HandOut(std::size_t frames, std::vector<std::int16_t>& out) {
  const auto end = waiting_.begin() + static_cast<std::ptrdiff_t>(2 * frames);
  out.insert(out.end(), waiting_.begin(), end);
  waiting_.erase(waiting_.begin(), end);
  released_ += frames;
}

void AudioAligner::Pad(std::size_t frames, std::vector<std::int16_t>& out) {
  out.insert(out.end(), 2 * frames, std::int16_t{0});
  released_ += frames;
  padded_ += frames;
}

// Expects a running total of video frames, not an increment.
void AudioAligner::Release(std::uint64_t videoFrames, std::vector<std::int16_t>& out) {
  const std::uint64_t due = AudioFramesFor(videoFrames);
  const std::uint64_t waiting = waiting_.size() / 2;
  const std::uint64_t have = released_ + waiting;
  // With due 1000, slack 100, 900 released and 300 waiting, have is 1200: the oldest 100 go, the
  // next 100 are handed out and 100 stay queued as slack.
  if (have > due + slack_) {
    // The video stalled while the sound went on: what was heard then has no pictures.
    const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(have - due - slack_, waiting));
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(2 * drop));
    dropped_ += drop;
  } else if (have + slack_ < due) {
    // The sound stalled: what was shown then was heard as nothing.
    HandOut(static_cast<std::size_t>(waiting), out);
    // Fills just to the edge of the slack, so sound that is merely late still has room. With due
    // 1000, slack 100, 700 released and 50 waiting, it pads 150 and stops at 900.
    Pad(static_cast<std::size_t>(due - slack_ - have), out);
    return;
  }
  // The test also keeps the unsigned subtraction from wrapping.
  if (due > released_)
    HandOut(static_cast<std::size_t>(std::min<std::uint64_t>(due - released_, waiting_.size() / 2)), out);
}

void AudioAligner::Finish(std::uint64_t videoFrames, std::vector<std::int16_t>& out) {
  const std::uint64_t due = AudioFramesFor(videoFrames);
  if (due > released_)
    HandOut(static_cast<std::size_t>(std::min<std::uint64_t>(due - released_, waiting_.size() / 2)), out);
  // No slack here: the lengths must match exactly, and surplus sound is discarded without counting
  // as dropped.
  if (due > released_) Pad(static_cast<std::size_t>(due - released_), out);
  waiting_.clear();
}

}  // namespace target
