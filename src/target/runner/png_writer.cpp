/*
 * Turns packed 32-bit pixels into an 8-bit RGB PNG through libpng, one row at a time from a single
 * reused buffer. The path overload opens the file and hands it to the stream overload, which does
 * the encoding.
 */
#include "target/runner/png_writer.h"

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
  // Constructed before setjmp, so an error's jump back does not cross its construction and it is
  // still freed on return.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports errors in the calls below by jumping back here with a nonzero result.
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
      // 0xFF336699 becomes the bytes 33 66 99; alpha is dropped.
      row[3 * x] = static_cast<png_byte>(p >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing brings out write errors still hidden by buffering.
  return std::fflush(f) == 0 && !std::ferror(f);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = WritePng(f, width, height, argb);
  // fclose comes first so that the file is closed even when writing failed.
  return std::fclose(f) == 0 && written;
}

}  // namespace target
