#include "scenes/wave_table.h"

#include <cmath>

std::int16_t WaveTable[kWaveEntries];

void ComputeWaveTable() {
  // The angle is summed, not multiplied out; no entry lies near a half, so the sum's drift
  // cannot tip a rounding.
  double angle = 0.0;
  for (int i = 0; i < kWaveEntries; ++i) {
    angle += 0.04;
    WaveTable[i] = static_cast<std::int16_t>(std::lround(50.0 * std::sin(angle)));
  }
}
