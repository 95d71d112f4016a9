// Our replayer's channels rendered apart, frame by frame, with what the comparisons need
// beside the sound: where each row begins and where each voice fell silent.
#pragma once

#include <cstddef>
#include <vector>

#include "oracle/row_timeline.h"
#include "target/sound/mod_module.h"

namespace oracle {

struct OurChannels {
  // Each channel at the scale of a 16-bit hard-panned stereo rendering (-16384..16384).
  // One entry per channel of the module.
  std::vector<std::vector<double>> samples;
  // Frames at which a sounding voice went idle (a one-shot played out, a block past the
  // sample memory): the first silent frame of each.
  std::vector<std::vector<std::size_t>> stops;
  std::vector<RowStart> rows;
};

// Until the order list first ends (or the song comes round), at most maxSeconds.
OurChannels RenderOurChannels(const target::sound::Module& module, int rate, double maxSeconds);

// libopenmpt's mixer, where a voice stops, eases the voice's last value down to 0 (by 1/256 of
// what is left per frame, measured) to hide the click; Paula drops to its parked word at once.
// Adds that easing to a channel of ours at its stops, so that a comparison sees the notes, not
// the anti-click.
std::vector<double> WithStopEasing(const std::vector<double>& samples, const std::vector<std::size_t>& stops);

}  // namespace oracle
