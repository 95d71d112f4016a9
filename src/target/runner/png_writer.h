// Writes 0xAARRGGBB pixels as an RGB PNG file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace target {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb);
// The same into a file already open for writing (left open: the caller closes it).
bool WritePng(std::FILE* file, int width, int height, const std::vector<std::uint32_t>& argb);

// Scales an image to width x height: nearest-neighbour prescale by whole factors, then
// bilinear filtering down to the size asked for (the window's scaling, done in software).
std::vector<std::uint32_t> ScaleImage(const std::vector<std::uint32_t>& argb, int width, int height,
                                      int outWidth, int outHeight);

}  // namespace target
