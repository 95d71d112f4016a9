/*
 * Serves DOS-style file calls from one host directory, held open as directoryFd_. A DOS name goes
 * through HostName, which refuses anything that could leave the directory, and then FindExisting,
 * which looks for it regardless of ASCII case. OpenRead and Create put the host descriptor in the
 * lowest free slot of fds_ and return the slot plus kFirstHandle; the calls that take a handle
 * turn it back with Slot. Results are DOS error codes.
 */
#include "target/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "display/display.h"

namespace target {
namespace {

// Folds ASCII letters only; the UTF-8 bytes HostName makes for ß and Σ pass unchanged.
std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::uint16_t ErrnoToDos(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kDosFileNotFound;
    case ENOSPC:
    case EDQUOT:
      return kDosDiskFull;
    case EMFILE:
    case ENFILE:
      // The same code OpenRead and Create return when their own table is full.
      return 4;
    default:
      return kDosAccessDenied;  // EACCES, EPERM, ELOOP (a symbolic link), EISDIR, EROFS ...
  }
}

}  // namespace

DosFiles::DosFiles(std::filesystem::path directory) : directory_(std::move(directory)) {
  // On failure this stays negative, and FindExisting then finds nothing.
  directoryFd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fds_.fill(-1);
}

DosFiles::~DosFiles() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
  if (directoryFd_ >= 0) ::close(directoryFd_);
}

// Returns an empty string for a name it refuses; callers turn that into their own error code.
std::string DosFiles::HostName(std::string_view dosName) {
  std::string host;
  for (const char ch : dosName) {
    // Where char is signed, 0xE1 would be negative and match none of the tests below.
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0xE1) {
      host += "\xC3\x9F";  // ß
    } else if (c == 0xE4) {
      host += "\xCE\xA3";  // Σ
    } else if (c <= 0x20 || c >= 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' ||
               c == '?') {
      return {};
    } else {
      host += ch;
    }
  }
  if (host.empty() || host == "." || host == "..") return {};
  return host;
}

std::optional<std::string> DosFiles::FindExisting(const std::string& hostName) const {
  if (directoryFd_ < 0) return std::nullopt;
  // closedir closes the descriptor it was given, so it gets a duplicate. The duplicate shares its
  // read position with directoryFd_, hence the rewind before each scan.
  const int fd = ::dup(directoryFd_);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  ::rewinddir(dir);
  const std::string wanted = FoldCase(hostName);
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name == hostName) {  // an exact spelling wins over a case-folded one
      found = entry->d_name;
      break;
    }
    // Keeps the first folded match but reads on: for "DATA.BIN", "data.bin" may come before the
    // exact spelling.
    if (!found && FoldCase(entry->d_name) == wanted) found = entry->d_name;
  }
  ::closedir(dir);
  return found;
}

// Nothing for a handle out of range or not open, so callers can index fds_ with the result.
std::optional<std::size_t> DosFiles::Slot(std::uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpen) return std::nullopt;
  const std::size_t slot = handle - kFirstHandle;
  if (fds_[slot] < 0) return std::nullopt;
  return slot;
}

std::uint16_t DosFiles::OpenRead(std::string_view name, std::uint16_t& handle) {
  const std::string host = HostName(name);
  if (host.empty()) return kDosFileNotFound;
  const auto existing = FindExisting(host);
  if (!existing) return kDosFileNotFound;
  std::size_t slot = 0;
  while (slot < kMaxOpen && fds_[slot] >= 0) ++slot;
  if (slot == kMaxOpen) return 4;
  const int fd = ::openat(directoryFd_, existing->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoToDos(errno);
  struct stat st {};
  // Opening a directory read-only succeeds on the host, so the type is checked on the descriptor
  // itself.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  fds_[slot] = fd;
  handle = static_cast<std::uint16_t>(kFirstHandle + slot);
  return kDosOk;
}

std::uint16_t DosFiles::Create(std::string_view name, std::uint16_t& handle) {
  const std::string host = HostName(name);
  if (host.empty()) return kDosAccessDenied;
  const std::string target = FindExisting(host).value_or(host);  // reuse an existing spelling
  // The slot is found before the file is opened: O_TRUNC would otherwise empty an existing file
  // even though no handle could be given for it.
  std::size_t slot = 0;
  while (slot < kMaxOpen && fds_[slot] >= 0) ++slot;
  if (slot == kMaxOpen) return 4;
  struct stat st {};
  // Looks at a link itself, not its target. When the name does not exist the call fails and the
  // file is created below.
  if (::fstatat(directoryFd_, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // DOS refuses to empty a read-only file, and so do we, also when running as root.
    if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
      return kDosAccessDenied;
  }
  // O_NOFOLLOW makes the open fail if the name has become a symbolic link since the check.
  const int fd = ::openat(directoryFd_, target.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoToDos(errno);
  fds_[slot] = fd;
  handle = static_cast<std::uint16_t>(kFirstHandle + slot);
  return kDosOk;
}

std::uint16_t DosFiles::Read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                             std::uint16_t& bytesRead) {
  bytesRead = 0;
  const auto slot = Slot(handle);
  if (!slot) return kDosInvalidHandle;
  std::size_t done = 0;
  // The host may return fewer bytes than asked, so this goes on until count or the end of the
  // file. A short count at the end is still kDosOk; after an error bytesRead stays 0.
  while (done < count) {
    const ssize_t n = ::read(fds_[*slot], buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kDosAccessDenied;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytesRead = static_cast<std::uint16_t>(done);
  return kDosOk;
}

std::uint16_t DosFiles::Write(std::uint16_t handle, const std::uint8_t* buffer,
                              std::uint16_t count) {
  const auto slot = Slot(handle);
  if (!slot) return kDosInvalidHandle;
  std::size_t allowed = count;
  // When freeSpace_ is set it acts as the room left on the disk: with 100 bytes left, a write of
  // 150 stores 100, leaves 0 and returns kDosDiskFull.
  if (freeSpace_) {
    if (*freeSpace_ < allowed) allowed = static_cast<std::size_t>(*freeSpace_);
    *freeSpace_ -= allowed;
  }
  std::size_t done = 0;
  while (done < allowed) {
    const ssize_t n = ::write(fds_[*slot], buffer + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoToDos(errno) == kDosDiskFull ? kDosDiskFull : kDosAccessDenied;
    }
    done += static_cast<std::size_t>(n);
  }
  return done < count ? kDosDiskFull : kDosOk;
}

std::uint16_t DosFiles::FileSize(std::uint16_t handle, std::uint32_t& size) {
  const auto slot = Slot(handle);
  if (!slot) return kDosInvalidHandle;
  struct stat st {};
  if (::fstat(fds_[*slot], &st) != 0) return kDosAccessDenied;
  size = static_cast<std::uint32_t>(st.st_size);
  return kDosOk;
}

std::uint16_t DosFiles::Close(std::uint16_t handle) {
  const auto slot = Slot(handle);
  if (!slot) return kDosInvalidHandle;
  const int result = ::close(fds_[*slot]);
  // Freed before the result is looked at, so the handle is gone even if the close reports an
  // error.
  fds_[*slot] = -1;
  return result == 0 ? kDosOk : ErrnoToDos(errno);
}

std::uint16_t DosFiles::Delete(std::string_view name) {
  const std::string host = HostName(name);
  if (host.empty()) return kDosFileNotFound;
  const auto existing = FindExisting(host);
  if (!existing) return kDosFileNotFound;
  struct stat st {};
  if (::fstatat(directoryFd_, existing->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return ErrnoToDos(errno);
  // The host's unlink asks for write permission on the directory, not the file, so a read-only
  // file has to be refused here. Links are not regular files and are refused too.
  if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  if (::unlinkat(directoryFd_, existing->c_str(), 0) != 0) return ErrnoToDos(errno);
  return kDosOk;
}

}  // namespace target
