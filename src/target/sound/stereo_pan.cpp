#include "target/sound/stereo_pan.h"

#include <algorithm>

namespace target::sound {

void PanToStereo(const std::int32_t* channels, std::size_t frames, int separationPercent,
                 std::int16_t* stereoOut) {
  const int separation = std::clamp(separationPercent, 0, 100);
  // Each side keeps (100 + s) / 200 of its own channels and takes (100 - s) / 200 of the
  // other's; the factor 2 brings a full side (two channels) to the 16-bit limit. In 1/128ths,
  // exact at 0 and 100 %, and kept in 32 bits so the loop stays cheap.
  const std::int32_t own = (100 + separation) * 128 / 100;
  const std::int32_t other = 256 - own;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int32_t left = channels[4 * i] + channels[4 * i + 3];
    const std::int32_t right = channels[4 * i + 1] + channels[4 * i + 2];
    const std::int32_t l = (left * own + right * other) >> 7;
    const std::int32_t r = (right * own + left * other) >> 7;
    stereoOut[2 * i] = static_cast<std::int16_t>(std::clamp(l, -32768, 32767));
    stereoOut[2 * i + 1] = static_cast<std::int16_t>(std::clamp(r, -32768, 32767));
  }
}

}  // namespace target::sound
