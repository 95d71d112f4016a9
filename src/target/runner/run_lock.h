// One show at a time in a directory. The show writes its temporary files under fixed names
// beside its data; two runs there would read each other's halves of them. The lock is taken
// on the directory itself (flock on an open descriptor of it), so nothing is left behind, it
// goes when the process does however it ends, and a read-only data set is locked as well.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace target {

class RunLock {
 public:
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&&) = delete;
  RunLock(const RunLock&) = delete;
  ~RunLock();

  // Takes the lock on `directory` without waiting. Nullopt with a message when another run
  // holds it. A directory that cannot be opened or locked (a file system without locks) gets
  // no lock: the run goes on, and the show meets what it finds.
  static std::optional<RunLock> Take(const std::filesystem::path& directory, std::string& error);

  // No lock: for a run whose writes go to a scratch directory of its own.
  static RunLock None() { return RunLock(-1); }

  bool held() const { return fd_ >= 0; }

 private:
  explicit RunLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace target
