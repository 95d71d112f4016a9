// What keeps a run's outputs from costing the user anything: an output never replaces one of
// the run's inputs, one that failed part-way is not left looking like a result, and console
// text that never reached stdout is reported like any other output that could not be written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "target/machine/machine_config.h"

namespace target {

// Nullopt when none of `outputs` is one of the run's inputs (the same file, by device and
// inode, so links and other spellings count): the show's data files and temporary files in
// its directory or data set, and the script. Else a message naming both.
std::optional<std::string> OutputOntoInput(const std::vector<std::string>& outputs, const MachineConfig& config,
                                           const std::optional<std::string>& scriptPath);

// Removes an output that could not be written whole; a device (/dev/full) or a pipe stays.
// Whether a file was removed.
bool RemoveFailedOutput(const std::string& path);

// Flushes stdout; false with the reason when anything written to it was lost (a full disk, a
// closed pipe). `firstError` is the errno of an earlier failed write, if one was seen.
bool ConsoleOutputWritten(int firstError, std::string& why);

}  // namespace target
