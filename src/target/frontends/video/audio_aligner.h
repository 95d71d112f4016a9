// Keeps a live audio stream (pulled by the sound device's clock) in step with a stream of video
// frames (made by the emulation's paced clock). The two clocks agree closely but not exactly,
// and either side can stall; the recording must still play in sync and end with audio exactly
// as long as its video. Audio that runs more than `slack` ahead of the frames loses its oldest
// samples; audio that falls more than `slack` behind is filled with silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace target {

class AudioAligner {
 public:
  // Video at rateNumerator / rateDenominator frames a second; stereo audio at sampleRateHz.
  AudioAligner(std::int64_t rateNumerator, std::int64_t rateDenominator, int sampleRateHz, std::size_t slackFrames);

  void Push(const std::int16_t* interleavedStereo, std::size_t frames);
  // Appends to `out` the audio that belongs to the first `videoFrames` frames of video and has
  // arrived; the rest waits for more video.
  void Release(std::uint64_t videoFrames, std::vector<std::int16_t>& out);
  // The end: appends what makes the audio exactly as long as `videoFrames` frames of video.
  void Finish(std::uint64_t videoFrames, std::vector<std::int16_t>& out);

  // Audio frames (stereo pairs) handed out so far.
  std::uint64_t released() const { return released_; }
  std::uint64_t droppedFrames() const { return dropped_; }
  std::uint64_t paddedFrames() const { return padded_; }
  // Audio frames that belong to the first n video frames.
  std::uint64_t AudioFramesFor(std::uint64_t videoFrames) const;

 private:
  void HandOut(std::size_t frames, std::vector<std::int16_t>& out);
  void Pad(std::size_t frames, std::vector<std::int16_t>& out);

  std::int64_t rateNumerator_, rateDenominator_;
  int sampleRateHz_;
  std::size_t slack_;
  std::deque<std::int16_t> waiting_;  // interleaved
  std::uint64_t released_ = 0, dropped_ = 0, padded_ = 0;
};

}  // namespace target
