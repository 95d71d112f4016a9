/*
 * Neither reader throws on a bad or missing file; the result tells. ReadY4m leaves wellFormed
 * false and keeps the whole frames read so far, while ReadWavSamples returns an empty vector.
 */
#include "frontends/video/y4m_reading.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace testing_support {

Y4m ReadY4m(const std::filesystem::path& path) {
  Y4m v;
  std::ifstream in(path, std::ios::binary);
  std::string header;
  std::getline(in, header);
  if (std::sscanf(header.c_str(), "YUV4MPEG2 W%d H%d", &v.width, &v.height) != 2 ||
      header.find(" C444") == std::string::npos)
    return v;
  // 4:4:4 keeps all three planes at full size: 320x200 makes 192000 bytes a frame.
  const std::size_t size = static_cast<std::size_t>(v.width) * v.height * 3;
  std::string tag;
  // Only running out of data where a tag would start leads on to wellFormed.
  while (std::getline(in, tag)) {
    if (tag != "FRAME") return v;
    std::vector<std::uint8_t> planes(size);
    in.read(reinterpret_cast<char*>(planes.data()), static_cast<std::streamsize>(size));
    if (!in) return v;
    v.frames.push_back(std::move(planes));
  }
  v.wellFormed = true;
  return v;
}

std::vector<std::int16_t> ReadWavSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return {};
  // An odd last byte is dropped: 49 bytes give two samples.
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[44 + 2 * i]) |
                                           (static_cast<std::uint8_t>(bytes[45 + 2 * i]) << 8));
  return samples;
}

}  // namespace testing_support
