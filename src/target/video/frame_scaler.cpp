/*
 * Scales a 320x200 graphics or 720x400 text frame to a fixed output size and delivers it as three
 * full-size planes, Y, U and V, one after another. The constructor works out, for each output row
 * and column, which two source pixels to mix and how much. ScaleToYuv then converts colours at
 * native size and runs ScalePlane over each plane, or takes a shortcut when graphics columns are
 * exactly doubled. The native planes and the line buffer are members reused between calls, so one
 * scaler cannot serve two threads at once.
 */
#include "target/video/frame_scaler.h"

#include <algorithm>

namespace target {

// With 200 rows scaled to 480 the factor is 2 and pre is 400. Output rows 0 and 1 both show source
// row 0 unmixed; row 2 lands at 405/256, between prescaled rows 1 and 2, so it mixes source rows 0
// and 1 with weight 149. When output is a whole multiple of source, every weight is 0.
std::vector<FrameScaler::Tap> FrameScaler::Taps(int source, int output) {
  // Nearest-neighbour prescale by the largest whole factor that still fits, then linear.
  const int factor = std::max(1, output / source);
  const int pre = source * factor;
  std::vector<Tap> taps(static_cast<std::size_t>(output));
  for (int o = 0; o < output; ++o) {
    // Centre of output pixel o in prescaled coordinates, in 1/256ths.
    std::int64_t pos = ((2LL * o + 1) * pre * 256) / (2LL * output) - 128;
    // The first centres can fall below 0 when enlarging (-22 in the 200 to 480 case), which would
    // give a negative index.
    pos = std::clamp<std::int64_t>(pos, 0, (pre - 1) * 256LL);
    const int p0 = static_cast<int>(pos >> 8);
    const int p1 = std::min(p0 + 1, pre - 1);
    const auto w = static_cast<std::uint32_t>(pos & 255);
    // Within one prescaled block both taps fall on the same source pixel: no blur inside it.
    taps[static_cast<std::size_t>(o)] = {p0 / factor, p1 / factor, (p0 / factor == p1 / factor) ? 0u : w};
  }
  return taps;
}

// The text tables index a 720x400 picture, so the native text image must have that size.
FrameScaler::FrameScaler(int width, int height)
    : width_(width),
      height_(height),
      graphicsRows_(Taps(kGraphicsHeight, height)),
      graphicsColumns_(Taps(kGraphicsWidth, width)),
      textRows_(Taps(400, height)),
      textColumns_(Taps(720, width)) {
  graphicsColumnsNearest_ = std::all_of(graphicsColumns_.begin(), graphicsColumns_.end(),
                                        [](const Tap& t) { return t.weight == 0; });
  graphicsColumnsDoubled_ = width == 2 * kGraphicsWidth && graphicsColumnsNearest_;
  // The doubled path writes each source pixel to 2x and 2x + 1 without consulting the taps, so
  // every column must map to x / 2; the loop stops at the first that does not.
  for (int x = 0; graphicsColumnsDoubled_ && x < width; ++x)
    graphicsColumnsDoubled_ = graphicsColumns_[static_cast<std::size_t>(x)].first == x / 2;
}

// Rows are mixed after conversion, with the same rounding as in ScalePlane, so both paths give the
// same bytes; a change to one formula belongs in the other too.
void FrameScaler::ScaleGraphicsDoubled(const Frame& frame, std::uint8_t* out) {
  // One table per plane, so each output byte costs one or two lookups and no conversion.
  std::uint8_t lut[3][256];
  for (int i = 0; i < 256; ++i) {
    std::uint8_t c[3];
    RgbToYuv(DacTo8Bit(frame.dac[3 * i]), DacTo8Bit(frame.dac[3 * i + 1]), DacTo8Bit(frame.dac[3 * i + 2]), c);
    for (int p = 0; p < 3; ++p) lut[p][i] = c[p];
  }
  const std::size_t planeSize = static_cast<std::size_t>(width_) * height_;
  for (int y = 0; y < height_; ++y) {
    const Tap& r = graphicsRows_[static_cast<std::size_t>(y)];
    const std::uint8_t* a = frame.pixels.data() + static_cast<std::size_t>(r.first) * kGraphicsWidth;
    const std::uint8_t* b = frame.pixels.data() + static_cast<std::size_t>(r.second) * kGraphicsWidth;
    const std::uint32_t w = r.weight, iw = 256 - w;
    for (int p = 0; p < 3; ++p) {
      const std::uint8_t* t = lut[p];
      std::uint8_t* o = out + p * planeSize + static_cast<std::size_t>(y) * width_;
      if (w == 0) {
        for (int x = 0; x < kGraphicsWidth; ++x) o[2 * x] = o[2 * x + 1] = t[a[x]];
      } else {
        for (int x = 0; x < kGraphicsWidth; ++x)
          o[2 * x] = o[2 * x + 1] = static_cast<std::uint8_t>((t[a[x]] * iw + t[b[x]] * w + 128) >> 8);
      }
    }
  }
}

// Y runs from 16 to 235 and U and V from 16 to 240, so inputs of 0..255 need no clamp. The U and V
// factors each sum to zero, which puts every grey at exactly 128.
void RgbToYuv(int r, int g, int b, std::uint8_t out[3]) {
  out[0] = static_cast<std::uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
  out[1] = static_cast<std::uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
  out[2] = static_cast<std::uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
}

// Mixes two source rows into line_ first, then stretches that line across, so each source row pair
// is blended at the narrower native width.
void FrameScaler::ScalePlane(const std::uint8_t* source, int sourceWidth, const std::vector<Tap>& rows,
                             const std::vector<Tap>& columns, std::uint8_t* out) {
  line_.resize(static_cast<std::size_t>(sourceWidth));
  for (int y = 0; y < height_; ++y) {
    const Tap& r = rows[static_cast<std::size_t>(y)];
    const std::uint8_t* a = source + static_cast<std::size_t>(r.first) * sourceWidth;
    const std::uint8_t* b = source + static_cast<std::size_t>(r.second) * sourceWidth;
    const std::uint32_t w = r.weight, iw = 256 - w;
    if (w == 0) {
      std::copy(a, a + sourceWidth, line_.begin());
    } else {
      for (int x = 0; x < sourceWidth; ++x)
        line_[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((a[x] * iw + b[x] * w + 128) >> 8);
    }
    std::uint8_t* o = out + static_cast<std::size_t>(y) * width_;
    // The test is on the table's address: a copy of graphicsColumns_ would give the same pixels,
    // only through the slower loop below.
    if (&columns == &graphicsColumns_ && graphicsColumnsNearest_) {
      for (int x = 0; x < width_; ++x) o[x] = line_[static_cast<std::size_t>(columns[static_cast<std::size_t>(x)].first)];
      continue;
    }
    for (int x = 0; x < width_; ++x) {
      const Tap& c = columns[static_cast<std::size_t>(x)];
      o[x] = static_cast<std::uint8_t>((line_[static_cast<std::size_t>(c.first)] * (256 - c.weight) +
                                        line_[static_cast<std::size_t>(c.second)] * c.weight + 128) >> 8);
    }
  }
}

void FrameScaler::ScaleToYuv(const Frame& frame, std::vector<std::uint8_t>& planes) {
  const bool graphics = frame.mode == VideoMode::kGraphics320x200;
  const std::size_t outSize = static_cast<std::size_t>(width_) * height_;
  if (graphics && graphicsColumnsDoubled_) {
    planes.resize(3 * outSize);
    ScaleGraphicsDoubled(frame, planes.data());
    return;
  }
  std::size_t n = 0;
  if (graphics) {
    // Indexed pixels: convert the 256 palette entries once, then look each pixel up.
    std::uint8_t yuv[256][3];
    for (int i = 0; i < 256; ++i)
      RgbToYuv(DacTo8Bit(frame.dac[3 * i]), DacTo8Bit(frame.dac[3 * i + 1]), DacTo8Bit(frame.dac[3 * i + 2]), yuv[i]);
    n = kVisibleBytes;
    nativePlanes_.resize(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* c = yuv[frame.pixels[i]];
      nativePlanes_[i] = c[0];
      nativePlanes_[n + i] = c[1];
      nativePlanes_[2 * n + i] = c[2];
    }
  } else {
    FrameToArgb(frame, native_);
    // The pixel count also serves as the distance between the native planes, here and in the
    // ScalePlane calls.
    n = native_.size();
    nativePlanes_.resize(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t c[3];
      RgbToYuv(static_cast<int>((native_[i] >> 16) & 255), static_cast<int>((native_[i] >> 8) & 255),
               static_cast<int>(native_[i] & 255), c);
      nativePlanes_[i] = c[0];
      nativePlanes_[n + i] = c[1];
      nativePlanes_[2 * n + i] = c[2];
    }
  }
  const int nativeWidth = NativeWidth(frame);
  const auto& rows = graphics ? graphicsRows_ : textRows_;
  const auto& columns = graphics ? graphicsColumns_ : textColumns_;
  planes.resize(3 * outSize);
  for (int p = 0; p < 3; ++p)
    ScalePlane(&nativePlanes_[p * n], nativeWidth, rows, columns, &planes[p * outSize]);
}

}  // namespace target
