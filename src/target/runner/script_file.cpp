#include "target/runner/script_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace target {

ScriptRead ReadScriptFile(const std::string& path, std::string& text, std::string& why, std::size_t limit) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    why = std::strerror(errno);
    return ScriptRead::kCannotRead;
  }
  // What fails to read, a directory among them, is an input that cannot be read, never an
  // empty script.
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) {
    if (n > limit - text.size()) {
      why = "larger than a script can be (more than " + std::to_string(limit >> 20) + " MiB)";
      text.clear();
      return ScriptRead::kTooLarge;
    }
    text.append(block, n);
  }
  if (std::ferror(file.get())) {
    why = std::strerror(errno);
    return ScriptRead::kCannotRead;
  }
  return ScriptRead::kRead;
}

}  // namespace target
