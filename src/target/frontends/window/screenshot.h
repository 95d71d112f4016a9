// Screenshots of the window: the frame on show, 4:3-corrected to 1600x1200, into the next
// free numbered file xmas93-0001.png, xmas93-0002.png, ... of a directory. An existing file
// is never overwritten, not even one that appears while the shot is being taken.
#pragma once

#include <filesystem>
#include <optional>

#include "target/machine/scanout.h"

namespace target {

inline constexpr int kScreenshotWidth = 1600, kScreenshotHeight = 1200;

// Writes the shot; returns the file's name (without the directory), or nothing on failure.
std::optional<std::string> SaveNumberedScreenshot(const Frame& frame, const std::filesystem::path& directory);

}  // namespace target
