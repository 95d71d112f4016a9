// The scroller's 7 x 7 font: 42 glyphs of 56 bytes, each byte 00h (clear) or 88h (set).
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kScrollGlyphs = 42;
inline constexpr int kScrollGlyphBytes = 56;
inline constexpr std::uint8_t kScrollPixelSet = 0x88;

// Pixel (column c 1..7, row r 0..6) of glyph g 1..42 is byte 56 (g - 1) + 8 (c - 1) + 2 + r:
// 8-byte pixel columns, top pixel first, the first starting 2 bytes into the table. Glyph 41
// is the blank space; glyph 42 is never drawn.
extern const std::array<std::uint8_t, kScrollGlyphs * kScrollGlyphBytes> ScrollFont;

constexpr int ScrollFontIndex(int glyph, int column, int row) {
  return kScrollGlyphBytes * (glyph - 1) + 8 * (column - 1) + 2 + row;
}
