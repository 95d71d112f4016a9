// One playing module on one device, as the host hears it: the replayer mixes the four
// channels at the device's rate, the device pans or folds them, its DAC takes away resolution,
// the result is lifted to the host rate and, for the speaker, rounded off by the cone.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "target/audio/device_profile.h"
#include "target/audio/linear_resampler.h"
#include "target/audio/speaker_filter.h"

namespace target::sound {
class Replayer;
}

namespace target::audio {

// The four channel levels packed into one word (channel k in bits 8k..8k+7), so a volume
// change from another thread is seen whole or not at all.
constexpr std::uint32_t PackChannelLevels(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3,
                                          std::uint8_t c4) {
  return std::uint32_t{c1} | std::uint32_t{c2} << 8 | std::uint32_t{c3} << 16 | std::uint32_t{c4} << 24;
}

class OutputChain {
 public:
  // The levels are read at the start of every mixed block.
  OutputChain(sound::Replayer& replayer, const DeviceProfile& profile,
              const std::atomic<std::uint32_t>& levels);

  // Interleaved 16-bit stereo frames at kHostAudioRate.
  void Render(std::int16_t* hostStereo, std::size_t frames);

 private:
  void MixDeviceBlock(std::int16_t* stereo, std::size_t frames);

  sound::Replayer& replayer_;
  DeviceProfile profile_;
  const std::atomic<std::uint32_t>& levels_;
  LinearResampler resampler_;
  std::optional<SpeakerLowPass> lowPass_;
};

}  // namespace target::audio
