/*
 * Works out, for each output column and line, which two source pixels it blends and in what
 * proportion, then applies that in two passes. Scale has Prepare rebuild the tap tables when a
 * size or the filter has changed, widens source lines into widened_, and blends those lines
 * vertically into the caller's buffer. rowUsed_ ties the passes together: an unmarked line is not
 * widened, so the second pass may read only lines that rows_ names.
 */
#include "target/frontends/window/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "target/runner/aspect_fit.h"

namespace target {

// With native 2, output 3 and a factor of 2, prescaled is 4 and d is 6. Output 1 gives n = 9, so
// texel 1 with weight 128; texels 1 and 2 belong to native pixels 0 and 1, which mix evenly.
// Outputs 0 and 2 fall within one native pixel and get weight 0.
std::vector<SharpScaler::Tap> SharpScaler::Taps(int native, int output) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(output, 0)));
  if (native <= 0 || output <= 0) return taps;
  const int factor = PrescaleFactor(native, output, kMaxPrescaled);
  const std::int64_t prescaled = static_cast<std::int64_t>(native) * factor;
  // The filter samples the prescaled image at (o + 0.5) * prescaled / output - 0.5, texel
  // centres as a GPU places them; kept as the fraction n / d so that no rounding creeps in.
  const std::int64_t d = 2 * static_cast<std::int64_t>(output);
  for (int o = 0; o < output; ++o) {
    const std::int64_t n = (2 * static_cast<std::int64_t>(o) + 1) * prescaled - output;
    std::int64_t texel = 0;
    std::uint32_t weight = 0;
    // A centre at or before that of texel 0 takes texel 0 unblended; a negative remainder could
    // wrap the unsigned weight.
    if (n > 0) {
      texel = n / d;
      weight = static_cast<std::uint32_t>(((n % d) * 256 + d / 2) / d);
      // A fraction within 1/512 of the next texel rounds to 256, which means that texel alone.
      if (weight == 256) {
        ++texel;
        weight = 0;
      }
    }
    texel = std::min(texel, prescaled - 1);
    const std::int64_t next = std::min(texel + 1, prescaled - 1);
    Tap& t = taps[static_cast<std::size_t>(o)];
    t.first = static_cast<int>(texel / factor);
    t.second = static_cast<int>(next / factor);
    t.weight = t.first == t.second ? 0 : weight;
    // Keeps a line that would contribute nothing from being marked in rowUsed_ and widened for no
    // use.
    if (t.weight == 0) t.second = t.first;
  }
  return taps;
}

std::vector<SharpScaler::Tap> SharpScaler::NearestTaps(int native, int output) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(output, 0)));
  if (native <= 0 || output <= 0) return taps;
  for (int o = 0; o < output; ++o) {
    // The native pixel under the output pixel's centre, (o + 0.5) * native / output.
    const std::int64_t texel = ((2 * static_cast<std::int64_t>(o) + 1) * native) / (2 * static_cast<std::int64_t>(output));
    const int first = static_cast<int>(std::min<std::int64_t>(texel, native - 1));
    taps[static_cast<std::size_t>(o)] = {first, first, 0};
  }
  return taps;
}

void SharpScaler::SetNearest(bool nearest) {
  if (nearest == nearest_) return;
  nearest_ = nearest;
  // Scale turns away zero sizes before Prepare, so these cannot match a real request.
  width_ = height_ = 0;  // the taps are made again at the next Scale
}

void SharpScaler::Prepare(int nativeWidth, int nativeHeight, int width, int height) {
  if (nativeWidth == nativeWidth_ && nativeHeight == nativeHeight_ && width == width_ && height == height_) return;
  nativeWidth_ = nativeWidth;
  nativeHeight_ = nativeHeight;
  width_ = width;
  height_ = height;
  columns_ = nearest_ ? NearestTaps(nativeWidth, width) : Taps(nativeWidth, width);
  rows_ = nearest_ ? NearestTaps(nativeHeight, height) : Taps(nativeHeight, height);
  rowUsed_.assign(static_cast<std::size_t>(nativeHeight), 0);
  for (const Tap& t : rows_)
    rowUsed_[static_cast<std::size_t>(t.first)] = rowUsed_[static_cast<std::size_t>(t.second)] = 1;
  // Indexed by native line, so unused lines have room too; their contents may be stale.
  widened_.resize(static_cast<std::size_t>(nativeHeight) * static_cast<std::size_t>(width));
}

void SharpScaler::Scale(const std::uint32_t* native, int nativeWidth, int nativeHeight, std::uint32_t* out,
                        std::ptrdiff_t outPitch, int width, int height) {
  // Must come before Prepare, where a negative size would become a huge unsigned one.
  if (nativeWidth <= 0 || nativeHeight <= 0 || width <= 0 || height <= 0) return;
  Prepare(nativeWidth, nativeHeight, width, height);
  const auto w = static_cast<std::size_t>(width);
  // Columns first, once per native line shown: 200 or 400 lines instead of every output line.
  for (int y = 0; y < nativeHeight; ++y) {
    if (!rowUsed_[static_cast<std::size_t>(y)]) continue;
    const std::uint32_t* src = native + static_cast<std::ptrdiff_t>(y) * nativeWidth;
    std::uint32_t* dst = widened_.data() + static_cast<std::size_t>(y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const Tap& t = columns_[x];
      dst[x] = t.weight == 0 ? src[t.first] : MixPixels(src[t.first], src[t.second], t.weight);
    }
  }
  for (int y = 0; y < height; ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    std::uint32_t* dst = out + static_cast<std::ptrdiff_t>(y) * outPitch;
    const std::uint32_t* a = widened_.data() + static_cast<std::size_t>(t.first) * w;
    if (t.weight == 0) {
      std::memcpy(dst, a, w * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* b = widened_.data() + static_cast<std::size_t>(t.second) * w;
    for (std::size_t x = 0; x < w; ++x) dst[x] = MixPixels(a[x], b[x], t.weight);
  }
}

}  // namespace target
