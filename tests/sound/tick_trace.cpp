/*
 * Plays a module through its own replayer and takes a snapshot of the position, channels and
 * voices once per tick. Each pass renders a single frame, which makes the replayer process the
 * tick, copies the state, then renders the frames that remain so the next pass begins on a new
 * tick. A module that does not parse ends in an exception.
 */
#include "sound/tick_trace.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace sound_test {

std::vector<TickState> TraceTicks(const target::sound::Module& module, int ticks,
                                  target::sound::ReplayerOptions options) {
  target::sound::Replayer replayer(module, options);
  std::vector<TickState> trace;
  std::vector<std::int32_t> scratch;
  for (int t = 0; t < ticks; ++t) {
    std::int32_t first[4];
    replayer.RenderChannels(first, 1);  // processes the tick
    TickState state;
    state.order = replayer.playingOrder();
    state.row = replayer.playingRow();
    state.tick = replayer.tick();
    state.speed = replayer.speed();
    // The frame rendered above counts too: with 881 frames left, the tick lasted 882.
    state.frames = replayer.framesUntilNextTick() + 1;
    for (int c = 0; c < 4; ++c) {
      state.voicePeriod[static_cast<std::size_t>(c)] = replayer.voice(c).period();
      state.voiceVolume[static_cast<std::size_t>(c)] = replayer.voice(c).volume();
      state.channel[static_cast<std::size_t>(c)] = replayer.channel(c);
      state.blockStart[static_cast<std::size_t>(c)] = replayer.voice(c).blockStart();
      state.audible[static_cast<std::size_t>(c)] = !replayer.voice(c).idle();
    }
    trace.push_back(state);
    // Four values per frame, one for each channel.
    scratch.resize(4 * replayer.framesUntilNextTick());
    replayer.RenderChannels(scratch.data(), replayer.framesUntilNextTick());
  }
  return trace;
}

target::sound::Module ParseOrDie(std::span<const std::uint8_t> bytes) {
  std::string why;
  auto module = target::sound::Module::Parse(bytes, &why);
  if (!module) throw std::runtime_error("module did not parse: " + why);
  return std::move(*module);
}

}  // namespace sound_test
