// The show's data set for whole-show tests: built by this build's makedata into a directory,
// and its files' checksums.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace show_tests {

inline bool MakeDataSet(const std::filesystem::path& dir) {
  const std::string command = std::string("'") + XMAS93_BINARY_DIR + "/makedata' '" + dir.string() + "' > /dev/null";
  return std::system(command.c_str()) == 0;
}

// FNV-1a of every file in the directory, by name.
inline std::map<std::string, std::uint64_t> Checksums(const std::filesystem::path& dir) {
  std::map<std::string, std::uint64_t> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::uint64_t h = 1469598103934665603ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
      h = (h ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
    out[entry.path().filename().string()] = h;
  }
  return out;
}

// The temporary files of a run, whatever case they were written in.
inline std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name == "picture.dat" || name == "picture2.dat" || name == "picture.pal") out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace show_tests
