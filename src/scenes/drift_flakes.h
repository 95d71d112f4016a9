// Three layers of 50 single-pixel flakes drifting over the black of rows 0 to 174; layer k
// moves k pixels a frame in colour 20 + k.
#pragma once

#include <cstdint>

inline constexpr int kDriftLayers = 3;
inline constexpr int kDriftFlakesPerLayer = 50;
inline constexpr std::uint16_t kDriftArea = 56000;  // offsets of rows 0..174

// DriftFlakes[layer - 1][flake - 1]: a FrameBuffer offset below 56000.
extern std::uint16_t DriftFlakes[kDriftLayers][kDriftFlakesPerLayer];

void DriftFlakesInit();  // places the flakes and ramps their greys up, about 2.5 s
void DriftFlakesStep();  // one frame of all 150 flakes; no palette work
