// What the fuzz targets that run the show share: its directory, one for the whole process, and
// a way to put a file there. Runs of millions of inputs, and many runs, leave nothing behind in
// the temporary folder.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// TMPDIR/xmas93-NAME-PID, made at the first input and removed when the process ends.
class ProcessDirectory {
 public:
  explicit ProcessDirectory(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              ("xmas93-" + std::string(name) + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ProcessDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ProcessDirectory(const ProcessDirectory&) = delete;
  ProcessDirectory& operator=(const ProcessDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A new file each time: emptying the old one in place makes ext4 write it out at its close.
inline void WriteNewFile(const std::filesystem::path& path, const void* data, std::size_t size) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) __builtin_trap();
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace fuzz
