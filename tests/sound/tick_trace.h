// Steps a replayer one tick at a time and records what each tick left in the channels and
// voices, so tests can check the tracker's state tick by tick.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "target/sound/replayer.h"

namespace sound_test {

struct TickState {
  int order = 0;
  int row = 0;
  int tick = 0;
  int speed = 0;
  std::size_t frames = 0;  // how long this tick lasted, in output frames
  std::array<std::uint16_t, 4> voicePeriod{};
  std::array<std::uint16_t, 4> voiceVolume{};
  std::array<target::sound::ChannelState, 4> channel{};
  std::array<std::uint32_t, 4> blockStart{};
  std::array<bool, 4> audible{};
};

std::vector<TickState> TraceTicks(const target::sound::Module& module, int ticks,
                                  target::sound::ReplayerOptions options = {});
// Parses or fails the test.
target::sound::Module ParseOrDie(std::span<const std::uint8_t> bytes);

}  // namespace sound_test
