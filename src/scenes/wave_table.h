// The sine wave the copper bars ride: computed once before the main scene's first frame.
#pragma once

#include <cstdint>

inline constexpr int kWaveEntries = 401;

// Entry i is 50 sin(0.04 (i + 1)), rounded to the nearest integer: -50..50.
extern std::int16_t WaveTable[kWaveEntries];

void ComputeWaveTable();
