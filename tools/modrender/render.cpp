#include "modrender/render.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace modrender {
namespace {

// The song's end is looked for once every this many frames, from the first: a render until
// the end therefore always ends on such a step, whatever pieces the caller asks for.
constexpr std::size_t kStep = 1024;

target::sound::ReplayerOptions OptionsFor(const RenderSettings& settings) {
  target::sound::ReplayerOptions options = settings.replayer;
  // Rendering "until the order list first ends" means no restart at its end.
  if (!settings.seconds) options.restartAtSongEnd = false;
  return options;
}

}  // namespace

Renderer::Renderer(const target::sound::Module& module, const RenderSettings& settings)
    : replayer_(module, OptionsFor(settings)),
      mono_(settings.mono),
      separation_(settings.mono ? 0 : settings.separationPercent),
      rate_(std::clamp(settings.replayer.rate, 4000, 96000)),
      untilSongEnd_(!settings.seconds),
      limit_(static_cast<std::uint64_t>(
          std::llround((settings.seconds ? *settings.seconds : settings.maxSeconds) * rate_))) {
  if (settings.solo >= 1 && settings.solo <= replayer_.channelCount()) {
    for (int c = 0; c < replayer_.channelCount(); ++c)
      if (c + 1 != settings.solo) replayer_.SetChannelLevel(c, 0);
  }
}

std::size_t Renderer::Next(std::int16_t* out, std::size_t maxFrames) {
  std::array<std::int16_t, 2 * kStep> stereo;
  std::size_t mixed = 0;
  while (mixed < maxFrames && !finished_) {
    if (done_ >= limit_ || (untilSongEnd_ && done_ % kStep == 0 && (replayer_.songEnded() || replayer_.songLooped()))) {
      finished_ = true;
      break;
    }
    const std::size_t frames =
        static_cast<std::size_t>(std::min<std::uint64_t>({kStep - done_ % kStep, maxFrames - mixed, limit_ - done_}));
    if (mono_) {
      // Mono is the stereo mix at no separation, whose two sides are equal: keep one.
      replayer_.RenderStereo(stereo.data(), frames, 0);
      for (std::size_t i = 0; i < frames; ++i) out[mixed + i] = stereo[2 * i];
    } else {
      replayer_.RenderStereo(out + 2 * mixed, frames, separation_);
    }
    mixed += frames;
    done_ += frames;
  }
  return mixed;
}

std::vector<std::int16_t> Render(const target::sound::Module& module, const RenderSettings& settings) {
  Renderer renderer(module, settings);
  std::vector<std::int16_t> out;
  constexpr std::size_t kPiece = 16 * kStep;
  const auto channels = static_cast<std::size_t>(renderer.channels());
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + kPiece * channels);
    const std::size_t frames = renderer.Next(out.data() + at, kPiece);
    out.resize(at + frames * channels);
    if (frames == 0) break;
  }
  return out;
}

}  // namespace modrender
