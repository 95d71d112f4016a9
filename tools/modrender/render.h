// Rendering a module to 16-bit PCM with the replayer alone: shared by modrender and the tests
// that listen to whole modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "target/sound/replayer.h"

namespace modrender {

struct RenderSettings {
  target::sound::ReplayerOptions replayer;
  bool mono = false;
  int separationPercent = 100;
  int solo = 0;                     // 1..channels renders that channel alone; 0 = all
  std::optional<double> seconds;    // otherwise until the order list first ends
  double maxSeconds = 20.0 * 60.0;  // a song that never ends stops here
};

// A render in pieces, so that a caller can pass each piece on (to a file) and hold none of the
// earlier ones: memory stays the same for any length.
class Renderer {
 public:
  Renderer(const target::sound::Module& module, const RenderSettings& settings);  // keeps a reference to module
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Mixes up to maxFrames further frames into out (interleaved, channels() samples a frame) and
  // returns how many it mixed: fewer only at the end, 0 once the render is complete.
  std::size_t Next(std::int16_t* out, std::size_t maxFrames);

  int channels() const { return mono_ ? 1 : 2; }
  int rate() const { return rate_; }
  std::uint64_t framesDone() const { return done_; }
  // Exact with a length in seconds; otherwise the most the song may run before it ends.
  std::uint64_t frameLimit() const { return limit_; }
  bool lengthKnown() const { return !untilSongEnd_; }
  bool finished() const { return finished_; }
  const target::sound::Replayer& replayer() const { return replayer_; }

 private:
  target::sound::Replayer replayer_;
  bool mono_;
  int separation_;
  int rate_;
  bool untilSongEnd_;
  std::uint64_t limit_;
  std::uint64_t done_ = 0;
  bool finished_ = false;
};

// The whole render at once, interleaved frames: two samples each, or one when mono.
std::vector<std::int16_t> Render(const target::sound::Module& module, const RenderSettings& settings);

}  // namespace modrender
