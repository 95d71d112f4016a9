#include "display/block_wipe.h"

#include "display/display.h"

void BlockWipe(std::int16_t size, std::uint16_t delay, std::uint8_t colour) {
  // The size is a divisor: a size of 0 or below can make no block, so it draws nothing.
  if (size <= 0) return;
  const int columns = 320 / size;
  if (columns < 1) return;
  for (int c = 1; c <= columns; ++c) {
    const int rows = 200 / size;
    for (int r = 1; r <= rows; ++r) {
      // Linear offsets: x = size reaches the first pixel of the next line, and the bottom row
      // of blocks reaches past the visible screen into the unshown bytes.
      for (int y = 0; y <= size; ++y)
        for (int x = 0; x <= size; ++x)
          FrameBuffer[static_cast<std::uint16_t>((size * (r - 1) + y) * 320 + size * (c - 1) + x)] = colour;
      WaitMilliseconds(delay);
    }
  }
}
