// What a run leaves in the file system that must go even when the process ends without
// unwinding: a display that went away (Xlib ends the process from its I/O error handler), a
// show thread stuck in a call that never returns. Each path is removed with all it holds.
#pragma once

#include <filesystem>

namespace target {

// Removes `path` (a scratch directory) if the process has to end abruptly.
void RemoveAtAbruptEnd(const std::filesystem::path& path);

// Removes every path given so far; called just before the process ends without unwinding.
void CleanUpForAbruptEnd();

}  // namespace target
