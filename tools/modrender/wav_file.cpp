#include "modrender/wav_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace modrender {
namespace {

void Put32(std::vector<char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels, int rate,
              std::string* error) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<char> bytes;
  bytes.reserve(44 + dataBytes);
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  Put32(bytes, 36 + dataBytes);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(bytes, 16);
  Put16(bytes, 1);  // PCM
  Put16(bytes, static_cast<std::uint16_t>(channels));
  Put32(bytes, static_cast<std::uint32_t>(rate));
  Put32(bytes, static_cast<std::uint32_t>(rate * channels * 2));
  Put16(bytes, static_cast<std::uint16_t>(channels * 2));
  Put16(bytes, 16);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  Put32(bytes, dataBytes);
  for (std::int16_t s : samples) Put16(bytes, static_cast<std::uint16_t>(s));

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace modrender
