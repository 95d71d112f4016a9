// UnpackFile on arbitrary packed bytes: no crash, no unbounded memory, whatever the counts say.
// The disk is limited so a huge count ends the run with error 101, as a full disk would.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "data/unpack.h"
#include "target/runner/scripted_host.h"
#include "target/machine/machine.h"

namespace {

constexpr std::uint64_t kFreeDiskBytes = 1 << 20;

// The show's directory for one input, gone when the input is done: runs of millions of inputs,
// and many runs, leave nothing behind in the temporary folder.
class InputDirectory {
 public:
  InputDirectory()
      : path_(std::filesystem::temp_directory_path() / ("xmas93-unpack-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~InputDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  InputDirectory(const InputDirectory&) = delete;
  InputDirectory& operator=(const InputDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InputDirectory directory;
  const auto& dir = directory.path();
  {
    std::ofstream in(dir / "IN", std::ios::binary | std::ios::trunc);
    in.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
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
