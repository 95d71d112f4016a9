/*
 * Holds an exclusive flock through an open directory descriptor that one object owns and closes.
 * Take returns a held lock, an unheld one (descriptor -1), or nullopt only when the lock is
 * already taken.
 */
#include "target/runner/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "target/runner/printable.h"

namespace target {

// The source drops to -1, so only one destructor closes the descriptor.
RunLock::RunLock(RunLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<RunLock> RunLock::Take(const std::filesystem::path& directory, std::string& error) {
  // Close-on-exec: an encoder started for --video must not keep the directory locked.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return RunLock(-1);
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return RunLock(fd);
  // errno is read before close, which may overwrite it.
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  if (!busy) return RunLock(-1);
  error = "another xmas93 is running in " + Printable(directory.string()) +
          ", and two shows there would share their temporary files: wait until it ends, or give another --dir";
  return std::nullopt;
}

}  // namespace target
