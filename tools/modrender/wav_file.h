// A 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modrender {

// False (with the reason in *error) when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels, int rate,
              std::string* error);

}  // namespace modrender
