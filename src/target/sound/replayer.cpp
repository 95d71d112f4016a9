#include "target/sound/replayer.h"

#include <algorithm>

namespace target::sound {

Replayer::Replayer(const Module& module, ReplayerOptions options)
    : module_(module), options_(options), memory_(module.sampleData().begin(), module.sampleData().end()) {
  options_.rate = std::clamp(options_.rate, 4000, 96000);
}

void Replayer::SetChannelLevel(int channel, std::uint8_t level) {
  if (channel >= 0 && channel < kChannels) levels_[static_cast<std::size_t>(channel)] = level;
}

void Replayer::RenderChannels(std::int32_t* out, std::size_t frames) {
  std::fill(out, out + 4 * frames, 0);
}

}  // namespace target::sound
