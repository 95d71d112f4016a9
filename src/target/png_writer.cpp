/*
 * Writes ARGB images as 8-bit RGB PNG files through libpng, and resizes images. The path version
 * of WritePng opens and closes the file around the stream version, which leaves its stream open
 * for the caller. Failures come back as false. ScaleImage is independent of both: it enlarges by
 * whole factors first, then interpolates to the exact size.
 */
#include "target/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace target {

bool WritePng(std::FILE* f, int width, int height, const std::vector<std::uint32_t>& argb) {
  if (!f || width <= 0 || height <= 0 ||
      argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // The row is built before setjmp so that an error jump returns to a point where it is alive, and
  // the return below frees it.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports errors by jumping back here with a nonzero value, including those raised while
  // rows are written.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
      // The alpha byte is dropped and the channels are stored in red, green, blue order.
      row[3 * x] = static_cast<png_byte>(p >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing brings out write errors still hidden in the stream's buffer.
  return std::fflush(f) == 0 && !std::ferror(f);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = WritePng(f, width, height, argb);
  // fclose comes first in the condition so the file is closed even when writing failed; a partial
  // file stays on disk.
  return std::fclose(f) == 0 && written;
}

std::vector<std::uint32_t> ScaleImage(const std::vector<std::uint32_t>& src, int w, int h, int ow,
                                      int oh) {
  // Whole-number prescale so the filter only ever blends neighbouring source pixels at edges.
  const int fx = std::max(1, ow / w), fy = std::max(1, oh / h);
  // From 320x200 to 1440x1080 the factors are 4 and 5, giving 1280x1000 before the filter. w and h
  // must be positive.
  const int pw = w * fx, ph = h * fy;
  std::vector<std::uint32_t> pre(static_cast<std::size_t>(pw) * ph);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) pre[static_cast<std::size_t>(y) * pw + x] = src[static_cast<std::size_t>(y / fy) * w + x / fx];
  if (pw == ow && ph == oh) return pre;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(ow) * oh);
  for (int y = 0; y < oh; ++y) {
    // Pixel centres are mapped, not corners: with ph 1000 and oh 1080, row 0 lands at -0.04 and is
    // clamped to 0.
    const double sy = std::clamp((y + 0.5) * ph / oh - 0.5, 0.0, ph - 1.0);
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, ph - 1);
    const double wy = sy - y0;
    for (int x = 0; x < ow; ++x) {
      const double sx = std::clamp((x + 0.5) * pw / ow - 0.5, 0.0, pw - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, pw - 1);
      const double wx = sx - x0;
      std::uint32_t result = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        auto c = [&](int xx, int yy) { return double((pre[static_cast<std::size_t>(yy) * pw + xx] >> shift) & 255); };
        const double v = (c(x0, y0) * (1 - wx) + c(x1, y0) * wx) * (1 - wy) +
                         (c(x0, y1) * (1 - wx) + c(x1, y1) * wx) * wy;
        // Adding 0.5 rounds to nearest, and a blend of bytes stays within 255, so no channel
        // spills into the next.
        result |= static_cast<std::uint32_t>(v + 0.5) << shift;
      }
      out[static_cast<std::size_t>(y) * ow + x] = result;
    }
  }
  return out;
}

}  // namespace target
