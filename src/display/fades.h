// Whole-palette fades between black and WorkPalette, every level computed before the first step.
#pragma once

#include <cstdint>

// Each step: wait delay ms, then write all 256 entries; s steps make s + 1 writes.
void FadeIn(std::uint16_t steps, std::uint16_t delay);   // from black up to WorkPalette
void FadeOut(std::uint16_t steps, std::uint16_t delay);  // from WorkPalette down to black

// The levels of the last fade: entry, channel (red, green, blue), level 0..30.
extern std::uint8_t FadeLevels[256][3][31];
