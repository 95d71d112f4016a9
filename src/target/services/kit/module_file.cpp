// Reading the module file through the machine's DOS file layer, at what DOS calls cost.
#include <algorithm>

#include "display/display.h"
#include "music/music.h"
#include "target/services/kit/kit.h"
#include "target/machine/machine.h"

namespace target {
namespace {

constexpr std::uint32_t kReadBlockBytes = 32 * 1024;  // one DOS read call

void ChargeFileCall(Machine& m, std::size_t bytes) {
  m.Advance(kFileOperationNs + static_cast<Nanoseconds>(bytes) * kFileByteNs);
}

}  // namespace

std::uint16_t SoundKit::ReadModuleFile(std::string_view name, std::vector<std::uint8_t>& bytes) {
  DosFiles& files = machine_.files();
  std::uint16_t handle = 0;
  ChargeFileCall(machine_, 0);
  if (const std::uint16_t error = files.OpenRead(name, handle); error != 0) {
    // The show says only "Error in music file!"; the person at the terminal also learns which
    // file was looked for and where.
    if (const std::string note = files.FailureNote(error); !note.empty()) machine_.host().OnErrorLine(note);
    return kMusicFileError;
  }

  std::uint32_t size = 0;
  ChargeFileCall(machine_, 0);
  std::uint16_t result = kMusicFileError;
  // The module is loaded into DOS memory: one that cannot fit is never read, whatever its size.
  const std::uint64_t dosMemoryBytes = std::uint64_t{machine_.config().dosMemoryKb} * 1024;
  const bool sized = files.FileSize(handle, size) == 0;
  if (sized && size > dosMemoryBytes) {
    result = kMusicOutOfMemory;
  } else if (sized) {
    result = kMusicOk;
    bytes.assign(size, 0);
    std::uint32_t have = 0;
    while (have < size) {
      const auto count = static_cast<std::uint16_t>(std::min(size - have, kReadBlockBytes));
      std::uint16_t got = 0;
      const std::uint16_t error = files.Read(handle, bytes.data() + have, count, got);
      ChargeFileCall(machine_, got);
      if (error != 0) {
        result = kMusicFileError;
        break;
      }
      if (got == 0) {  // the file shrank under us: what was read is all there is
        bytes.resize(have);
        break;
      }
      have += got;
    }
  }
  ChargeFileCall(machine_, 0);
  files.Close(handle);
  if (result != kMusicOk) bytes.clear();
  return result;
}

}  // namespace target
