/*
 * Renders a line of text as white glyphs on a translucent band and blends it over a picture.
 * HintScale picks the enlargement, HintLines breaks the text at its middle dots, RenderHint draws
 * those lines into an ARGB image, and BlendHint lays that over the pixels. HintOverlay keeps the
 * image between calls and counts a generation up, so that a copy held elsewhere can be recognised
 * as stale.
 */
#include "target/frontends/window/key_hint.h"

#include <algorithm>

namespace target {

extern const std::uint8_t kCp437Font8x16[256 * 16];

namespace {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16;
constexpr int kPadding = 4;  // around the text, in font pixels
constexpr std::uint32_t kText = 0xFFFFFFFFu;
constexpr std::uint32_t kBand = 0xB0000000u;  // black, about 70 % opaque

std::uint32_t Blend(std::uint32_t under, std::uint32_t over) {
  const std::uint32_t a = over >> 24, keep = 255 - a;
  auto channel = [&](int shift) {
    // Adding 127 rounds to the nearest value. The band's alpha 0xB0 is 176, so white under it
    // becomes (0 * 176 + 255 * 79 + 127) / 255 = 79.
    const std::uint32_t c = (((over >> shift) & 0xFF) * a + ((under >> shift) & 0xFF) * keep + 127) / 255;
    return c << shift;
  };
  return (under & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

}  // namespace

std::string StartHint() {
  // The space after each \xFA also ends the hex escape, which would otherwise take in a following
  // hex digit such as the C of Ctrl.
  return "Alt+Enter full screen \xFA PrtScr screenshot \xFA Ctrl+F7 record \xFA Ctrl+F8 mute \xFA "
         "Ctrl+F9/F10 volume \xFA xmas93 --help: every key";
}

std::string EndHint(int exitCode) {
  return "The show has ended (exit code " + std::to_string(exitCode) + ") \xFA any key closes the window";
}

std::vector<std::string> HintLines(const std::string& text, int scale, int maxWidth) {
  static const std::string kSeparator = " \xFA ";
  const auto fits = [&](const std::string& line) {
    // For example, 40 characters at scale 2 need (40 * 8 + 8) * 2 = 656 pixels.
    return (static_cast<int>(line.size()) * kGlyphWidth + 2 * kPadding) * scale <= maxWidth;
  };
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With <=, an empty text still gives one empty line.
  while (start <= text.size()) {
    const std::size_t at = text.find(kSeparator, start);
    const std::string part = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    // A part joins the current line if both fit with the separator between them; otherwise it
    // starts a new line and the separator is dropped.
    if (!lines.empty() && fits(lines.back() + kSeparator + part)) lines.back() += kSeparator + part;
    else lines.push_back(part);
    if (at == std::string::npos) break;
    start = at + kSeparator.size();
  }
  return lines;
}

HintImage RenderHint(const std::string& text, int scale, int maxWidth) {
  HintImage image;
  scale = std::max(scale, 1);
  const std::vector<std::string> lines = HintLines(text, scale, maxWidth);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int columns = static_cast<int>(longest) * kGlyphWidth + 2 * kPadding;
  const int rows = static_cast<int>(lines.size()) * kGlyphHeight + 2 * kPadding;
  image.width = columns * scale;
  image.height = rows * scale;
  image.argb.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), kBand);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    // Each line centred in the band.
    const int indent = (static_cast<int>(longest - line.size()) * kGlyphWidth) / 2;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto ch = static_cast<unsigned char>(line[i]);
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        const std::uint8_t bits = kCp437Font8x16[ch * kGlyphHeight + gy];
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          // The top bit of a font row is its leftmost pixel; unset bits leave the band showing.
          if (!(bits & (0x80 >> gx))) continue;
          const int x0 = (kPadding + indent + static_cast<int>(i) * kGlyphWidth + gx) * scale;
          const int y0 = (kPadding + static_cast<int>(n) * kGlyphHeight + gy) * scale;
          for (int y = y0; y < y0 + scale; ++y)
            std::fill_n(image.argb.begin() + static_cast<std::ptrdiff_t>(y) * image.width + x0, scale, kText);
        }
      }
    }
  }
  return image;
}

int HintScale(const std::string& text, int areaWidth) {
  // 50 characters are 408 pixels wide at scale 1: an area of 1000 gives scale 2, while one of 300
  // gives 0, raised to 1, and leaves the fitting to the line breaks.
  const int natural = static_cast<int>(text.size()) * kGlyphWidth + 2 * kPadding;
  return std::clamp(areaWidth / std::max(natural, 1), 1, 3);
}

void BlendHint(const HintImage& hint, std::uint32_t* pixels, std::ptrdiff_t pitch, int width, int height, int x,
               int y) {
  // Clipping keeps the hint's own offset: at x = -5 drawing starts in column 0 with the hint's
  // column 5.
  const int left = std::max(x, 0), right = std::min(x + hint.width, width);
  const int top = std::max(y, 0), bottom = std::min(y + hint.height, height);
  for (int row = top; row < bottom; ++row) {
    std::uint32_t* out = pixels + row * pitch;
    const std::uint32_t* in = hint.argb.data() + static_cast<std::ptrdiff_t>(row - y) * hint.width;
    for (int col = left; col < right; ++col) out[col] = Blend(out[col], in[col - x]);
  }
}

const HintImage& HintOverlay::ImageFor(int areaWidth) {
  const int scale = HintScale(text_, areaWidth);
  // SetText empties the image, so a new text is rendered even at an unchanged width.
  if (image_.argb.empty() || scale != scale_ || areaWidth != areaWidth_) {
    image_ = RenderHint(text_, scale, areaWidth);
    scale_ = scale;
    areaWidth_ = areaWidth;
    ++generation_;
  }
  return image_;
}

}  // namespace target
