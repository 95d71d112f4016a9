/*
 * Keeps one mutex-guarded list of paths for the whole process; registering appends to it, and the
 * clean-up deletes what each entry names and then empties it.
 */
#include "target/runner/abrupt_end.h"

#include <mutex>
#include <vector>

namespace target {
namespace {

std::mutex gMutex;
std::vector<std::filesystem::path>& Paths() {
  static std::vector<std::filesystem::path> paths;
  return paths;
}

}  // namespace

void RemoveAtAbruptEnd(const std::filesystem::path& path) {
  const std::lock_guard lock(gMutex);
  Paths().push_back(path);
}

void CleanUpForAbruptEnd() {
  const std::lock_guard lock(gMutex);
  for (const auto& path : Paths()) {
    // With an error code the removal reports failure instead of throwing, so one stubborn path
    // does not stop the rest.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // removes links themselves, never what they name
  }
  Paths().clear();
}

}  // namespace target
