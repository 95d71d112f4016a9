/*
 * Converts and scales the frame once, then writes it as a PNG under the first number whose file
 * can be created. A failure after that removes the file, so no partial picture is left under the
 * name.
 */
#include "target/frontends/window/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "target/runner/png_writer.h"

namespace target {

std::optional<std::string> SaveNumberedScreenshot(const Frame& frame, const std::filesystem::path& directory) {
  std::vector<std::uint32_t> argb;
  FrameToArgb(frame, argb);
  const auto scaled = ScaleImage(argb, NativeWidth(frame), NativeHeight(frame), kScreenshotWidth, kScreenshotHeight);
  constexpr int kLastNumber = 99999;
  // Counting from 1 on each call fills gaps: with 0001 and 0003 present, the shot becomes 0002.
  for (int n = 1; n <= kLastNumber; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "xmas93-%04d.png", n);
    const std::filesystem::path path = directory / name;
    // O_EXCL claims the name atomically: a name taken meanwhile moves us on to the next one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
      ::close(fd);
      ::unlink(path.c_str());
      return std::nullopt;
    }
    const bool written = WritePng(f, kScreenshotWidth, kScreenshotHeight, scaled);
    // fclose flushes buffered data, so a full disk may show only here. It comes first in the test
    // so that the file is closed even when writing failed.
    if (std::fclose(f) != 0 || !written) {
      ::unlink(path.c_str());
      return std::nullopt;
    }
    return std::string(name);
  }
  return std::nullopt;
}

}  // namespace target
