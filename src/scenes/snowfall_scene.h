// Snow falling and piling up over the snow picture, steered from the keyboard; the music
// starts here.
#pragma once

#include <cstdint>

// Flakes 1..200 (index 0 unused), column and row as 16-bit values that wrap: a column that
// drifts below 0 is a value just under 65536 and reaches a neighbouring row.
extern std::uint16_t FlakeX[201];
extern std::uint16_t FlakeY[201];
// The pause after each pass in milliseconds; compared as a signed value.
extern std::int16_t SnowDelay;

inline constexpr std::uint8_t kSnowColour = 234;
inline constexpr std::uint8_t kMarkerColour = 245;

// Unpacks and shows the snow picture, starts the music while MusicOn, runs the loop until ESC
// and fades to black.
void SnowfallScene();
// Places the flakes, then passes over all of them until ESC is read.
void SnowfallLoop(std::int16_t initialDelay);
// Chooses 200 black positions in columns 10..299 of rows 40..199, draws the flakes and the two
// marker pixels.
void PlaceFlakes();
// One flake's part of a pass: erase its pixel if it is snow, step, draw over black, and back to
// row 0 once past row 187.
void MoveFlake(int flake);
// Every black pixel becomes snow, row 199 up to row 0, waiting `pause` ms after each pixel.
void SnowFill(std::uint16_t pause);
