// Rendering a module to 16-bit PCM with the replayer alone: shared by modrender and the tests
// that listen to whole modules.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "target/sound/replayer.h"

namespace modrender {

struct RenderSettings {
  target::sound::ReplayerOptions replayer;
  bool mono = false;
  int separationPercent = 100;
  int solo = 0;                           // 1..4 renders that channel alone; 0 = all
  std::optional<double> seconds;          // otherwise until the order list first ends
  double maxSeconds = 20.0 * 60.0;        // a song that never ends stops here
};

// Interleaved frames: two samples each, or one when mono.
std::vector<std::int16_t> Render(const target::sound::Module& module, const RenderSettings& settings);

}  // namespace modrender
