/*
 * Scales through tables worked out once per output size: for each output row or column, two source
 * positions and a weight. ScaleToYuv converts a frame to three native-size planes, then filters
 * rows before columns. Graphics at exactly double width take a shorter path that copies bytes
 * sideways. The scratch buffers are members reused between frames, so one scaler must not serve
 * two threads at once.
 */
#include "target/frontends/video/frame_scaler.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace target {

std::vector<FrameScaler::Tap> FrameScaler::Taps(int source, int output) {
  // Nearest-neighbour prescale by the largest whole factor that still fits, then linear.
  const int factor = std::max(1, output / source);
  const int pre = source * factor;
  std::vector<Tap> taps(static_cast<std::size_t>(output));
  for (int o = 0; o < output; ++o) {
    // Centre of output pixel o in prescaled coordinates, in 1/256ths.
    std::int64_t pos = ((2LL * o + 1) * pre * 256) / (2LL * output) - 128;
    // Edge pixels can fall outside the source centres: row 0 in that example comes out at -22.
    // Clamping repeats the border line instead of reading beyond it.
    pos = std::clamp<std::int64_t>(pos, 0, (pre - 1) * 256LL);
    const int p0 = static_cast<int>(pos >> 8);
    const int p1 = std::min(p0 + 1, pre - 1);
    const auto w = static_cast<std::uint32_t>(pos & 255);
    // Within one prescaled block both taps fall on the same source pixel: no blur inside it.
    taps[static_cast<std::size_t>(o)] = {p0 / factor, p1 / factor, (p0 / factor == p1 / factor) ? 0u : w};
  }
  return taps;
}

FrameScaler::FrameScaler(int width, int height)
    : width_(width),
      height_(height),
      graphicsRows_(Taps(kGraphicsHeight, height)),
      graphicsColumns_(Taps(kGraphicsWidth, width)),
      textRows_(Taps(400, height)),
      textColumns_(Taps(720, width)) {
  // Zero weights throughout mean a column needs just its first tap, so the multiplications can be
  // skipped without changing a byte.
  graphicsColumnsNearest_ = std::all_of(graphicsColumns_.begin(), graphicsColumns_.end(),
                                        [](const Tap& t) { return t.weight == 0; });
  graphicsColumnsDoubled_ = width == 2 * kGraphicsWidth && graphicsColumnsNearest_;
  // DoubleColumns ignores the tap table, so the table is checked to describe plain doubling before
  // that path is allowed.
  for (int x = 0; graphicsColumnsDoubled_ && x < width; ++x)
    graphicsColumnsDoubled_ = graphicsColumns_[static_cast<std::size_t>(x)].first == x / 2;
}

namespace {

// Each byte of a 320-byte line twice: 640 bytes.
void DoubleColumns(const std::uint8_t* src, std::uint8_t* out) {
#if defined(__SSE2__)
  // 16 pixels in, 32 bytes out; 320 is a multiple of 16, so no tail is left over. Unaligned loads
  // and stores are used because rows may start at any address.
  for (int x = 0; x < kGraphicsWidth; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    // Interleaving a register with itself writes each byte twice, the low eight pixels first and
    // then the high eight.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi8(v, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 16), _mm_unpackhi_epi8(v, v));
  }
#else
  for (int x = 0; x < kGraphicsWidth; ++x) out[2 * x] = out[2 * x + 1] = src[x];
#endif
}

// (a * iw + b * w + 128) >> 8 for each byte of two 320-byte lines, w + iw = 256.
void BlendLines(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, std::uint16_t w,
                std::uint16_t iw, std::uint8_t* __restrict out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), vw = _mm_set1_epi16(static_cast<short>(w)),
                viw = _mm_set1_epi16(static_cast<short>(iw)), half = _mm_set1_epi16(128);
  for (int x = 0; x < kGraphicsWidth; x += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    // At most 255 * 256 + 128: the sums fit 16 bits unsigned.
    const auto mix = [&](__m128i pa, __m128i pb) {
      // The shift must be the logical one: sums above 32767 would look negative to an arithmetic
      // shift.
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(pa, viw), _mm_mullo_epi16(pb, vw)), half), 8);
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
    // After the shift the lanes hold at most 255, so packing saturates nothing, and low then high
    // restores the pixel order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
  }
#else
  for (int x = 0; x < kGraphicsWidth; ++x) out[x] = static_cast<std::uint8_t>((a[x] * iw + b[x] * w + 128) >> 8);
#endif
}

}  // namespace

// Valid only when graphicsColumnsDoubled_ is set, with `out` already sized for three full planes.
void FrameScaler::ScaleGraphicsDoubled(const Frame& frame, std::uint8_t* out) {
  // Palette lookups once per source pixel, at the native size; everything after them is
  // plain arithmetic on rows of bytes, which the compiler turns into vector code.
  std::uint8_t lut[3][256];
  // One table per component lets each plane be filled in its own simple pass.
  for (int i = 0; i < 256; ++i) {
    std::uint8_t c[3];
    RgbToYuv(DacTo8Bit(frame.dac[3 * i]), DacTo8Bit(frame.dac[3 * i + 1]), DacTo8Bit(frame.dac[3 * i + 2]), c);
    for (int p = 0; p < 3; ++p) lut[p][i] = c[p];
  }
  nativePlanes_.resize(3 * static_cast<std::size_t>(kVisibleBytes));
  for (int p = 0; p < 3; ++p) {
    const std::uint8_t* __restrict t = lut[p];
    const std::uint8_t* __restrict pixels = frame.pixels.data();
    std::uint8_t* __restrict native = &nativePlanes_[static_cast<std::size_t>(p) * kVisibleBytes];
    for (int i = 0; i < kVisibleBytes; ++i) native[i] = t[pixels[i]];
  }
  line_.resize(kGraphicsWidth);
  const std::size_t planeSize = static_cast<std::size_t>(width_) * height_;
  for (int p = 0; p < 3; ++p) {
    const std::uint8_t* native = &nativePlanes_[static_cast<std::size_t>(p) * kVisibleBytes];
    for (int y = 0; y < height_; ++y) {
      const Tap& r = graphicsRows_[static_cast<std::size_t>(y)];
      std::uint8_t* o = out + p * planeSize + static_cast<std::size_t>(y) * width_;
      if (y > 0 && r.weight == 0 && graphicsRows_[static_cast<std::size_t>(y - 1)].weight == 0 &&
          graphicsRows_[static_cast<std::size_t>(y - 1)].first == r.first) {
        std::copy(o - width_, o, o);  // the same source line as the row above
        continue;
      }
      const std::uint8_t* a = native + static_cast<std::size_t>(r.first) * kGraphicsWidth;
      const std::uint8_t* src = a;
      if (r.weight != 0) {
        const std::uint8_t* b = native + static_cast<std::size_t>(r.second) * kGraphicsWidth;
        const std::uint16_t w = static_cast<std::uint16_t>(r.weight), iw = static_cast<std::uint16_t>(256 - r.weight);
        // Blending happens before doubling, on 320 bytes rather than 640; the result is the same
        // because doubling only copies.
        BlendLines(a, b, w, iw, line_.data());
        src = line_.data();
      }
      DoubleColumns(src, o);
    }
  }
}

// Adding 128 before the shift rounds to nearest. White gives 16 + 219 = 235 for Y and 128 for both
// colour components; black gives 16, 128, 128. The chroma sums can be negative, and the shift then
// has to round downwards: pure red has a Cb sum of -9562, which shifts to -38 and gives 90.
void RgbToYuv(int r, int g, int b, std::uint8_t out[3]) {
  out[0] = static_cast<std::uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
  out[1] = static_cast<std::uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
  out[2] = static_cast<std::uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
}

// Builds one vertically filtered line at source width, then stretches it to the output width. The
// source must hold as many lines as the row table was made for.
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
    // The flag describes the graphics table alone, so the address comparison keeps text columns on
    // the filtered path.
    if (&columns == &graphicsColumns_ && graphicsColumnsNearest_) {
      for (int x = 0; x < width_; ++x) o[x] = line_[static_cast<std::size_t>(columns[static_cast<std::size_t>(x)].first)];
      continue;
    }
    for (int x = 0; x < width_; ++x) {
      const Tap& c = columns[static_cast<std::size_t>(x)];
      // The weights add up to 256, so the result stays within a byte, and a zero weight returns
      // the first tap unchanged.
      o[x] = static_cast<std::uint8_t>((line_[static_cast<std::size_t>(c.first)] * (256 - c.weight) +
                                        line_[static_cast<std::size_t>(c.second)] * c.weight + 128) >> 8);
    }
  }
}

void FrameScaler::ScaleToYuv(const Frame& frame, std::vector<std::uint8_t>& planes) {
  const bool graphics = frame.mode == VideoMode::kGraphics320x200;
  const std::size_t outSize = static_cast<std::size_t>(width_) * height_;
  // Leaves before the general path, which would give the same picture through per-column lookups.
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
    // Other modes have no single palette index per pixel to look up here, so the rendered colours
    // are converted one by one.
    FrameToArgb(frame, native_);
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
  // The tables must match the native size of the mode, since their taps index straight into the
  // planes.
  const auto& rows = graphics ? graphicsRows_ : textRows_;
  const auto& columns = graphics ? graphicsColumns_ : textColumns_;
  planes.resize(3 * outSize);
  // Planes lie back to back, n bytes apart in the source and outSize apart in the output.
  for (int p = 0; p < 3; ++p)
    ScalePlane(&nativePlanes_[p * n], nativeWidth, rows, columns, &planes[p * outSize]);
}

}  // namespace target
