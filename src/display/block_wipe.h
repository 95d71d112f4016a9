// Covers the screen with one colour, square block by square block, column by column.
#pragma once

#include <cstdint>

// Blocks of (size + 1) x (size + 1) pixels at a distance of `size`, 320 div size columns of
// 200 div size blocks, with a wait of `delay` ms after each block.
void BlockWipe(std::int16_t size, std::uint16_t delay, std::uint8_t colour);
