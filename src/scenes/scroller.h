// The one-line scroller along the bottom band of the main scene: one pixel per frame.
#pragma once

#include <cstdint>

#include "scenes/scroll_font.h"
#include "scenes/scroll_text.h"

inline constexpr int kScrollBufferRows = 10;
inline constexpr int kScrollBufferWidth = 320;
inline constexpr std::uint16_t kScrollScreenOffset = 57599;  // row 179, column 319
inline constexpr std::uint16_t kScrollCopyBytes = 2240;
inline constexpr std::uint8_t kScrollTextColour = 254;

// Positions are numbered from 1 as the scroller counts them: ScrollAlphabet[g - 1] is
// position g, ScrollText[p - 1] is position p.
extern char ScrollAlphabet[kScrollGlyphs];
extern char ScrollText[kScrollTextLength];
extern std::uint8_t ScrollBuffer[kScrollBufferRows * kScrollBufferWidth];
extern std::uint16_t ScrollPos;     // 1..608: the character being entered
extern std::uint8_t ScrollGlyph;    // 1..41: its glyph
extern std::uint16_t ScrollColumn;  // 0: next character due; 1..8: its columns entered so far

void ScrollerInit();  // back to the first character of the text, nothing in the band yet
void ScrollerStep();  // one frame: show the band, enter the next column, move left, retrace
