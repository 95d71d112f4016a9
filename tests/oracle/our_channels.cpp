#include "oracle/our_channels.h"

#include <algorithm>
#include <cmath>

#include "target/sound/replayer.h"

namespace oracle {

OurChannels RenderOurChannels(const target::sound::Module& module, int rate, double maxSeconds) {
  target::sound::ReplayerOptions options;
  options.rate = rate;
  options.restartAtSongEnd = false;
  target::sound::Replayer replayer(module, options);
  OurChannels out;
  const auto channels = static_cast<std::size_t>(module.channelCount());
  out.samples.resize(channels);
  out.stops.resize(channels);
  const auto limit = static_cast<std::size_t>(std::llround(maxSeconds * rate));
  std::vector<bool> sounding(channels, false);
  // Room for a frame of every channel, however many the replayer mixes.
  std::vector<std::int32_t> mixed(std::max(channels, std::size_t{target::sound::kChannels}));
  std::uint64_t ticks = 0;
  // One frame at a time, so a row's start and a voice's stop are known to the frame. A full
  // channel (-128 x 64) is 8192 here and 16384 in a 16-bit rendering panned hard.
  for (std::size_t frame = 0; frame < limit; ++frame) {
    replayer.RenderChannels(mixed.data(), 1);
    if (replayer.songEnded() || replayer.songLooped()) break;
    if (replayer.ticksPlayed() != ticks) {
      ticks = replayer.ticksPlayed();
      if (out.rows.empty() || out.rows.back().order != replayer.playingOrder() ||
          out.rows.back().row != replayer.playingRow())
        out.rows.push_back({frame, replayer.playingOrder(), replayer.playingRow()});
    }
    for (int c = 0; c < module.channelCount(); ++c) {
      const auto k = static_cast<std::size_t>(c);
      out.samples[k].push_back(2.0 * mixed[k]);
      const bool now = !replayer.voice(c).idle();
      if (sounding[k] && !now) out.stops[k].push_back(frame);
      sounding[k] = now;
    }
  }
  return out;
}

std::vector<double> WithStopEasing(const std::vector<double>& samples, const std::vector<std::size_t>& stops) {
  std::vector<double> out = samples;
  double offset = 0;
  auto next = stops.begin();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (next != stops.end() && *next == i) {
      if (i > 0) offset += samples[i - 1];
      ++next;
    }
    offset -= offset / 256;
    out[i] += offset;
  }
  return out;
}

}  // namespace oracle
