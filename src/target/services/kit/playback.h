// What one MusicStart owns until MusicStop: the module's memory, its replayer and the chosen
// device's output chain, built in that order and freed in the reverse one.
#pragma once

#include <atomic>
#include <cstdint>

#include "target/audio/device_profile.h"
#include "target/audio/output_chain.h"
#include "target/services/kit/kit.h"
#include "target/sound/replayer.h"

namespace target {

struct SoundKit::Playback {
  Playback(sound::Module&& m, const sound::ReplayerOptions& options,
           const audio::DeviceProfile& profile, const std::atomic<std::uint32_t>& levels)
      : module(std::move(m)), replayer(module, options), chain(replayer, profile, levels) {}

  sound::Module module;
  sound::Replayer replayer;
  audio::OutputChain chain;
};

}  // namespace target
