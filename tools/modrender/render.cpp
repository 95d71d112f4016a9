#include "modrender/render.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace modrender {

std::vector<std::int16_t> Render(const target::sound::Module& module, const RenderSettings& settings) {
  target::sound::ReplayerOptions options = settings.replayer;
  // Rendering "until the order list first ends" means no restart at its end.
  if (!settings.seconds) options.restartAtSongEnd = false;
  target::sound::Replayer replayer(module, options);
  if (settings.solo >= 1 && settings.solo <= 4) {
    for (int c = 0; c < 4; ++c)
      if (c + 1 != settings.solo) replayer.SetChannelLevel(c, 0);
  }
  const int rate = std::clamp(options.rate, 4000, 96000);
  const double limit = settings.seconds ? *settings.seconds : settings.maxSeconds;
  const auto totalFrames = static_cast<std::size_t>(std::llround(limit * rate));

  constexpr std::size_t kBlock = 1024;
  std::array<std::int16_t, 2 * kBlock> stereo{};
  std::vector<std::int16_t> out;
  std::size_t done = 0;
  while (done < totalFrames) {
    if (!settings.seconds && (replayer.songEnded() || replayer.songLooped())) break;
    const std::size_t frames = std::min(kBlock, totalFrames - done);
    replayer.RenderStereo(stereo.data(), frames, settings.mono ? 0 : settings.separationPercent);
    for (std::size_t i = 0; i < frames; ++i) {
      if (settings.mono) {
        out.push_back(stereo[2 * i]);
      } else {
        out.push_back(stereo[2 * i]);
        out.push_back(stereo[2 * i + 1]);
      }
    }
    done += frames;
  }
  return out;
}

}  // namespace modrender
