// Any bytes: parse, and if they make a module, play a few seconds of it. Memory stays bounded by
// the input (the module copies it once, the replayer its sample data once) and the rendering by
// the frame count, whatever the patterns ask for.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "target/sound/replayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto module = target::sound::Module::Parse(std::span<const std::uint8_t>(data, size));
  if (!module) return 0;
  for (const auto interpolation : {target::sound::Interpolation::kNearest, target::sound::Interpolation::kLinear}) {
    target::sound::ReplayerOptions options;
    options.rate = 8000;
    options.interpolation = interpolation;
    options.restartAtSongEnd = size % 2 == 0;
    target::sound::Replayer replayer(*module, options);
    std::vector<std::int32_t> channels(4 * 1000);
    std::vector<std::int16_t> stereo(2 * 1000);
    for (int block = 0; block < 3 * 8; ++block) {  // 3 seconds, both mixing paths in turn
      if (block % 2 == 0) {
        replayer.RenderChannels(channels.data(), 1000);
        target::sound::PanToStereo(channels.data(), 1000, 50, stereo.data());
      } else {
        replayer.RenderStereo(stereo.data(), 1000, block % 4 == 1 ? 100 : 30);
      }
    }
  }
  return 0;
}
