// The host stream of a live run that a viewer slows or pauses: in slow motion the music plays
// slowed with its pitch (a tape at a fraction of its speed: each block takes that fraction of
// the kit's frames and stretches them, linearly between neighbours); paused, it falls silent.
// A change of speed goes on from the last sample heard and a pause fades out over a few
// milliseconds, so neither clicks; the kit is never asked for more than it would be at real
// time, so nothing stalls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace target {

class SlowedSound {
 public:
  // Interleaved 16-bit stereo frames of the stream at real time.
  using Source = std::function<void(std::int16_t* interleavedStereo, std::size_t frames)>;
  // A pause fades out over this many frames (5 ms at 48 kHz).
  static constexpr std::size_t kFadeFrames = 240;

  // The next `frames` frames at `scale` (1 real time, 0.5 half speed, 0 paused).
  void Render(double scale, std::int16_t* out, std::size_t frames, const Source& source);

 private:
  void Stretch(std::uint32_t step, std::int16_t* out, std::size_t frames, const Source& source);

  // The two source frames the output is between, and how far between (16.16). Once slowed,
  // the stream stays on this path (at real time a frame late, the samples as they are).
  std::int16_t before_[2] = {0, 0}, after_[2] = {0, 0};
  std::uint32_t phase_ = 0;
  bool stretching_ = false;
  bool paused_ = false;
  std::size_t fadeIn_ = 0;          // frames of the rise after a pause still to come
  std::int16_t last_[2] = {0, 0};  // the last frame put out: where a fade starts
  std::vector<std::int16_t> scratch_;
};

}  // namespace target
