// The window's picture in software, for hosts whose OpenGL is itself software (Xvfb, VNC,
// virtual machines without a GPU driver), where pushing a 1280x960 texture through the GL
// pipeline 70 times a second costs more than two cores: the same sharp 4:3 scaling as the GPU
// path (whole-number prescale with nearest neighbour, then linear filtering to the area) done
// straight into the window's pixels. Each output column and line is a fixed pair of source
// columns or lines with a fixed weight, worked out once per size; most weights are 0, so most
// lines are one copied line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace target {

class SharpScaler {
 public:
  // The largest prescaled size the GPU path allows for (its texture limit): the same factors.
  static constexpr int kMaxPrescaled = 16384;

  // Scales `native` (nativeWidth x nativeHeight pixels of four one-byte channels, in whatever
  // order: each channel is blended on its own) to width x height pixels at `out`, whose lines
  // are `outPitch` pixels apart.
  void Scale(const std::uint32_t* native, int nativeWidth, int nativeHeight, std::uint32_t* out,
             std::ptrdiff_t outPitch, int width, int height);

  struct Tap {
    int first, second;     // native columns (or lines)
    std::uint32_t weight;  // of the second, 0..256; 0 when first == second
  };
  // The taps of `output` pixels shown from `native` ones.
  static std::vector<Tap> Taps(int native, int output);
  // The same with nearest neighbour alone (--scaling sharp): every output pixel one native one.
  static std::vector<Tap> NearestTaps(int native, int output);
  void SetNearest(bool nearest);

 private:
  void Prepare(int nativeWidth, int nativeHeight, int width, int height);

  bool nearest_ = false;
  int nativeWidth_ = 0, nativeHeight_ = 0, width_ = 0, height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint8_t> rowUsed_;   // native lines some output line shows
  std::vector<std::uint32_t> widened_;  // each used native line scaled to the output width
};

// a and b mixed per byte, weight of b in 256ths (0..256), rounded to nearest.
constexpr std::uint32_t MixPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t evens =
      (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t odds =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) & 0xFF00FF00u;
  return evens | odds;
}

}  // namespace target
