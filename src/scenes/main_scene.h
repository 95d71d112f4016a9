// The main scene: copper bars waving through the picture, the scroller and three layers of
// drifting snow, until ESC.
#pragma once

#include <cstdint>

inline constexpr int kCopperBars = 21;

struct CopperBar {
  std::int16_t tableOffset;
  std::int16_t red, green, blue;  // per step; the brightest entry is eight times this
};
extern const CopperBar kCopperBarTable[kCopperBars];

extern std::int16_t BarFrame;  // 0 before the first frame; 1..156, then 0..156 over and over

// The 15 entries base..base + 14 at 1, 2, ..., 8, ..., 2, 1 times the colour.
void DrawBar(std::int16_t base, std::int16_t red, std::int16_t green, std::int16_t blue);
void ClearBar(std::int16_t base);  // the 15 entries base..base + 14 to black

void MainScene();
// One frame of the loop, all but its ESC test: bars, flakes, scroller, the two retrace waits,
// the two clears and the wrap at 156.
void MainSceneFrame();
