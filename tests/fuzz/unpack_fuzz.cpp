// UnpackFile on arbitrary packed bytes: no crash, no unbounded memory, whatever the counts say.
// The disk is limited so a huge count ends the run with error 101, as a full disk would.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/unpack.h"
#include "target/runner/scripted_host.h"
#include "target/machine/machine.h"

namespace {

// Twice the largest file the show unpacks (a 64,000-byte screen): every path of the format,
// the full disk's included, is reached, without writing up to a megabyte for each input.
constexpr std::uint64_t kFreeDiskBytes = 128 << 10;

// The show's directory, one for the whole process: IN is rewritten and OUT made anew for each
// input, and the directory goes when the process ends, so runs of millions of inputs, and many
// runs, leave nothing behind in the temporary folder.
class ProcessDirectory {
 public:
  ProcessDirectory()
      : path_(std::filesystem::temp_directory_path() / ("xmas93-unpack-fuzz-" + std::to_string(::getpid()))) {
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
void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) __builtin_trap();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ProcessDirectory directory;
  const auto& dir = directory.path();
  WriteInput(dir / "IN", data, size);
  target::MachineConfig config;
  config.directory = dir;
  target::ScriptedHost host;
  target::Machine machine(config, host);
  machine.files().LimitFreeSpace(kFreeDiskBytes);
  target::MachineInstallation installation(machine);
  int exitCode = -1;
  try {
    UnpackFile("IN", "OUT");
  } catch (const target::ProgramExit& exit) {
    exitCode = exit.code;
  }
  // Only a full disk may end an unpacking whose input exists and whose output is writable.
  if (exitCode != -1 && exitCode != 101) __builtin_trap();
  const auto written = std::filesystem::file_size(dir / "OUT");
  if (written > kFreeDiskBytes) __builtin_trap();
  if (exitCode == -1 && written == 0 && size == 0) __builtin_trap();  // an empty file gives 1Ah
  return 0;
}
