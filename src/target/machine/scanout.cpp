/*
 * Turns the machine's display state into a picture in two steps. TakeFrame copies memory, palette
 * and cursor into a Frame, which then no longer depends on the running machine; FrameToArgb later
 * resolves that copy into 32-bit pixels. Both steps branch on the frame's mode, and so does the
 * comparison, because a Frame holds current data only for the mode it was taken in.
 */
#include "target/machine/scanout.h"

#include <bit>
#include <cstring>

#include "target/machine/machine.h"

namespace target {

extern const std::uint8_t kCp437Font8x16[256 * 16];

namespace {

constexpr std::array<std::uint8_t, 64> MakeLevelTable() {
  std::array<std::uint8_t, 64> t{};
  // Adding 31 before dividing by 63 rounds to the nearest level: 0 stays 0, 32 becomes 130 and 63
  // becomes 255.
  for (int v = 0; v < 64; ++v) t[v] = static_cast<std::uint8_t>((v * 255 + 31) / 63);
  return t;
}
constexpr std::array<std::uint8_t, 64> kLevel8 = MakeLevelTable();

constexpr int kCursorBlinkFrames = 16;  // on for 16 frames, off for 16
// The mode-3 cursor as the BIOS sets it for a 16-line cell: scan lines 13 and 14.
constexpr int kCursorFirstLine = 13, kCursorLastLine = 14;

std::uint32_t Argb(const DacTable& dac, int entry) {
  return 0xFF000000u | (std::uint32_t{kLevel8[dac[3 * entry] & 63]} << 16) |
         (std::uint32_t{kLevel8[dac[3 * entry + 1] & 63]} << 8) | kLevel8[dac[3 * entry + 2] & 63];
}

}  // namespace

std::uint8_t DacTo8Bit(std::uint8_t level) { return kLevel8[level & 63]; }

int TextColourToDacEntry(int colour) {
  colour &= 15;
  // Entry 20 is brown (42, 21, 0) in the default text palette, where entry 6 would be a dark
  // yellow (42, 42, 0). Bright colours start at 56, so colour 9 reads entry 57.
  if (colour == 6) return 20;
  if (colour >= 8) return 56 + (colour - 8);
  return colour;
}

void TakeFrame(const Machine& machine, Frame& frame) {
  // The cast is needed because vga() and console() have no const form; everything done through m
  // here is a read.
  auto& m = const_cast<Machine&>(machine);
  frame.mode = m.vga().mode();
  frame.dac = m.vga().dac();
  frame.dacWritten = m.vga().dacWrittenLastFrame();
  frame.index = m.retraceIndex();
  // Only the active mode's fields are filled. A reused Frame keeps old contents in the others, so
  // check mode before reading pixels, text or cursor.
  if (frame.mode == VideoMode::kGraphics320x200) {
    std::copy_n(m.vga().graphicsMemory(), kVisibleBytes, frame.pixels.begin());
  } else {
    frame.text = m.vga().textCells();
    frame.cursorRow = m.console().row();
    frame.cursorColumn = m.console().column();
    frame.cursorOn = (frame.index / kCursorBlinkFrames) % 2 == 0;
  }
}

// The index and the DAC write mask are ignored, since they don't alter the picture. A change to a
// palette entry that no pixel uses still counts as a difference.
bool SameImage(const Frame& a, const Frame& b) {
  if (a.mode != b.mode || a.dac != b.dac) return false;
  if (a.mode == VideoMode::kGraphics320x200) return a.pixels == b.pixels;
  if (a.text != b.text || a.cursorOn != b.cursorOn) return false;
  // A hidden cursor may move without changing the image; a visible one may not.
  return !a.cursorOn || (a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn);
}

int NativeWidth(const Frame& f) { return f.mode == VideoMode::kGraphics320x200 ? 320 : 720; }
int NativeHeight(const Frame& f) { return f.mode == VideoMode::kGraphics320x200 ? 200 : 400; }

void FrameToArgb(const Frame& f, std::vector<std::uint32_t>& out) {
  out.resize(static_cast<std::size_t>(NativeWidth(f)) * NativeHeight(f));
  if (f.mode == VideoMode::kGraphics320x200) {
    // Resolving the palette once leaves a single table lookup per pixel. The 64000 pixels divide
    // evenly by 8, so the loop needs no tail.
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = Argb(f.dac, i);
    const std::uint8_t* src = f.pixels.data();
    std::uint32_t* dst = out.data();
    // Eight pixels a step from one 64-bit load: the indices come out by shifts instead of
    // eight byte loads, and the eight lookups overlap.
    for (int i = 0; i < kVisibleBytes; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, src + i, sizeof eight);
      // The shifts below expect the leftmost pixel in the lowest byte, which a big-endian load
      // puts at the top.
      if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
      dst[i] = colours[eight & 0xFF];
      dst[i + 1] = colours[(eight >> 8) & 0xFF];
      dst[i + 2] = colours[(eight >> 16) & 0xFF];
      dst[i + 3] = colours[(eight >> 24) & 0xFF];
      dst[i + 4] = colours[(eight >> 32) & 0xFF];
      dst[i + 5] = colours[(eight >> 40) & 0xFF];
      dst[i + 6] = colours[(eight >> 48) & 0xFF];
      dst[i + 7] = colours[eight >> 56];
    }
    return;
  }
  std::uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = Argb(f.dac, TextColourToDacEntry(c));
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const std::uint16_t cell = f.text[row * kTextColumns + col];
      const int ch = cell & 0xFF;
      const int attr = cell >> 8;
      // Blinking is off, so bit 7 of the attribute selects the bright backgrounds instead.
      const std::uint32_t fg = colours[attr & 15], bg = colours[(attr >> 4) & 15];
      // Without the repeat, a horizontal line drawn with C4h would show a one-pixel gap between
      // cells.
      const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;  // the 9th column repeats the 8th
      for (int y = 0; y < 16; ++y) {
        std::uint8_t bits = kCp437Font8x16[ch * 16 + y];
        const bool cursorLine = f.cursorOn && row == f.cursorRow && col == f.cursorColumn &&
                                y >= kCursorFirstLine && y <= kCursorLastLine;
        // Cells are 9 by 16 pixels: column 79 starts at x = 711 and its ninth pixel is 719, the
        // last of the row.
        std::uint32_t* p = &out[static_cast<std::size_t>(row * 16 + y) * 720 + col * 9];
        for (int x = 0; x < 8; ++x) p[x] = (cursorLine || (bits & (0x80 >> x))) ? fg : bg;
        p[8] = (cursorLine || (lineGraphics && (bits & 1))) ? fg : bg;
      }
    }
  }
}

}  // namespace target
