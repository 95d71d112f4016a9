// Any bytes: parse, and if they make a module, play a few seconds of it. Memory stays bounded by
// the input (the module copies it once, the replayer its sample data once) and the rendering by
// the frame count, whatever the patterns ask for. Inputs past the largest module of small
// samples are not tried: more sample bytes reach no other code. (mod_fuzz_seeds writes a seed
// of every kind of module the loader reads.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "target/sound/replayer.h"

constexpr std::size_t kLargestInput = 64 * 1024;  // 32 channels' patterns and small samples

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  const auto module = target::sound::Module::Parse(std::span<const std::uint8_t>(data, size));
  if (!module) return 0;
  for (const auto interpolation : {target::sound::Interpolation::kNearest, target::sound::Interpolation::kLinear}) {
    target::sound::ReplayerOptions options;
    options.rate = 8000;
    options.interpolation = interpolation;
    options.restartAtSongEnd = size % 2 == 0;
    target::sound::Replayer replayer(*module, options);
    std::vector<std::int32_t> channels(static_cast<std::size_t>(replayer.channelCount()) * 1000);
    std::vector<std::int16_t> stereo(2 * 1000);
    for (int block = 0; block < 3 * 8; ++block) {  // 3 seconds: per channel, and both roundings of the stereo mix
      if (block % 3 == 0) {
        replayer.RenderChannels(channels.data(), 1000);
      } else {
        replayer.RenderStereo(stereo.data(), 1000, block % 4 == 1 ? 100 : 30,
                              block % 3 == 1 ? target::sound::Rounding::kSum : target::sound::Rounding::kEachVoice);
      }
    }
  }
  return 0;
}
