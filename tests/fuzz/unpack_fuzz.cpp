// UnpackFile on arbitrary packed bytes: no crash, no unbounded memory, whatever the counts say.
// The disk is limited so a huge count ends the run with error 101, as a full disk would.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/unpack.h"
#include "fuzz_files.h"
#include "target/runner/scripted_host.h"
#include "target/machine/machine.h"

namespace {

// Twice the largest file the show unpacks (a 64,000-byte screen): every path of the format,
// the full disk's included, is reached, without writing up to a megabyte for each input.
constexpr std::uint64_t kFreeDiskBytes = 128 << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ProcessDirectory directory("unpack-fuzz");
  const auto& dir = directory.path();
  fuzz::WriteNewFile(dir / "IN", data, size);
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
