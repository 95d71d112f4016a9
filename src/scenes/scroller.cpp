#include "scenes/scroller.h"

#include <cstring>

#include "display/display.h"

char ScrollAlphabet[kScrollGlyphs];
char ScrollText[kScrollTextLength];
std::uint8_t ScrollBuffer[kScrollBufferRows * kScrollBufferWidth];
std::uint16_t ScrollPos = 1;
std::uint8_t ScrollGlyph = 41;
std::uint16_t ScrollColumn = 0;

namespace {

constexpr std::uint8_t kSpaceGlyph = 41;
constexpr int kLookedUpGlyphs = 41;
constexpr int kEntryColumn = 318;
constexpr int kShiftedRows = 8;

void ShowBuffer() {
  std::memcpy(&FrameBuffer[kScrollScreenOffset], &ScrollBuffer[kScrollBufferWidth - 1], kScrollCopyBytes);
}

// Once per character, not per frame. A character the font lacks keeps the glyph before it.
void LookUpGlyph() {
  const char wanted = ScrollText[ScrollPos - 1];
  for (int g = 1; g <= kLookedUpGlyphs; ++g) {
    if (ScrollAlphabet[g - 1] == wanted) {
      ScrollGlyph = static_cast<std::uint8_t>(g);
      return;
    }
  }
}

// Column 8 is the blank between characters.
void EnterColumn() {
  for (int row = 0; row < 7; ++row) {
    std::uint8_t pixel = 0;
    if (ScrollColumn <= 7 && ScrollFont[ScrollFontIndex(ScrollGlyph, ScrollColumn, row)] != 0)
      pixel = kScrollTextColour;
    ScrollBuffer[kScrollBufferWidth * (row + 1) + kEntryColumn] = pixel;
  }
}

void AdvanceColumn() {
  ++ScrollColumn;
  if (ScrollColumn == 9) {
    ScrollColumn = 0;
    ScrollPos = ScrollPos == kScrollTextLength ? 1 : ScrollPos + 1;
  }
}

// Column 318 keeps what was entered, so 317 and 318 match; column 319 is never written.
void ShiftLeft() {
  for (int row = 0; row < kShiftedRows; ++row)
    std::memmove(&ScrollBuffer[kScrollBufferWidth * row], &ScrollBuffer[kScrollBufferWidth * row + 1], 318);
}

}  // namespace

void ScrollerInit() {
  ScrollColumn = 0;
  ScrollPos = 1;
  // Nothing earlier to repeat when the very first character is missing from the font.
  ScrollGlyph = kSpaceGlyph;
  std::memcpy(ScrollAlphabet, kScrollAlphabetCharacters.data(), kScrollGlyphs);
  std::memcpy(ScrollText, kScrollWording.data(), kScrollTextLength);
  std::memset(ScrollBuffer, 0, sizeof ScrollBuffer);
  // Only the text palette saved after this keeps it; the main scene's palette sets 254 itself.
  SetColor(kScrollTextColour, 0, 0, 50);
}

void ScrollerStep() {
  ShowBuffer();
  if (ScrollColumn == 0) {
    LookUpGlyph();
    ScrollColumn = 1;
  }
  EnterColumn();
  AdvanceColumn();
  ShiftLeft();
  WaitRetrace();
}
