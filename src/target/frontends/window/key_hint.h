// A line of text the window draws over the picture, never into the emulated frame: the host's
// keys for a few seconds at the start, and after the show's end what ends the window. White
// 8x16 glyphs on a translucent black band, enlarged by a whole factor that suits the window.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace target {

// How long the start's hint stays.
inline constexpr std::chrono::seconds kStartHintTime{8};

// The host keys, in the code page of the font ('\xFA' a middle dot).
std::string StartHint();
std::string EndHint(int exitCode);

struct HintImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // straight (not premultiplied) alpha
};

// `text` in lines of at most `maxWidth` pixels at `scale`, broken after a middle dot; a part
// wider than that alone is a line of its own (cut where it is drawn).
std::vector<std::string> HintLines(const std::string& text, int scale, int maxWidth);
// `text` drawn at `scale` (1, 2, ...) in those lines, each centred in the band.
HintImage RenderHint(const std::string& text, int scale, int maxWidth);
// The factor that fits `text` into an area `areaWidth` pixels wide, at most 3 (at least 1).
int HintScale(const std::string& text, int areaWidth);

// Blends `hint` into ARGB (or XRGB) pixels at (x, y), `pitch` pixels a line, clipped to
// width x height.
void BlendHint(const HintImage& hint, std::uint32_t* pixels, std::ptrdiff_t pitch, int width, int height, int x,
               int y);

// The hint a presenter shows: the text, and its image for the area's width made once.
class HintOverlay {
 public:
  void SetText(std::string text) {
    if (text == text_) return;
    image_ = {};
    text_ = std::move(text);
    ++generation_;
  }
  bool empty() const { return text_.empty(); }
  // Changes whenever the image does (for a copy of it kept elsewhere, a texture).
  int generation() const { return generation_; }
  // The image for an area of that width (made again only when the width changes).
  const HintImage& ImageFor(int areaWidth);

 private:
  std::string text_;
  HintImage image_;
  int scale_ = 0;
  int areaWidth_ = 0;
  int generation_ = 0;
};

}  // namespace target
