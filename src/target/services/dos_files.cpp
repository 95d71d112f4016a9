#include "target/services/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "display/display.h"
#include "target/runner/printable.h"

namespace target {
namespace {

constexpr std::uint16_t kDosTooManyOpenFiles = 4;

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
      return kDosTooManyOpenFiles;
    default:
      return kDosAccessDenied;  // EACCES, EPERM, ELOOP (a symbolic link), EISDIR, EROFS ...
  }
}

// The name in the directory that matches without regard to case; an exact spelling wins.
std::optional<std::string> FindIn(int directoryFd, const std::string& hostName) {
  if (directoryFd < 0) return std::nullopt;
  const int fd = ::dup(directoryFd);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  ::rewinddir(dir);
  const std::string wanted = DosFiles::FoldCase(hostName);
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name == hostName) {
      found = entry->d_name;
      break;
    }
    if (!found && DosFiles::FoldCase(entry->d_name) == wanted) found = entry->d_name;
  }
  ::closedir(dir);
  return found;
}

// Whether the show may empty or delete an existing entry: a regular file, not a symbolic
// link, without the read-only attribute (DOS refuses it, and so do we, also when running as
// root). Gives the entry's permissions for the file that replaces it, or why not.
std::uint16_t CheckReplaceable(int directoryFd, const std::string& name, mode_t& mode, std::string& why) {
  struct stat st {};
  if (::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    why = std::strerror(errno);
    return ErrnoToDos(errno);
  }
  if (S_ISLNK(st.st_mode)) {
    why = "it is a symbolic link, which the show never writes through";
    return kDosAccessDenied;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "it is not a plain file";
    return kDosAccessDenied;
  }
  if (!(st.st_mode & S_IWUSR)) {
    why = "it is read-only";
    return kDosAccessDenied;
  }
  mode = st.st_mode & 0777;
  return kDosOk;
}

// Why an entry that is listed cannot be opened for reading: a link that names nothing says so.
std::string WhyNotOpened(int directoryFd, const std::string& name, int error) {
  char target[4096];
  const ssize_t n = ::readlinkat(directoryFd, name.c_str(), target, sizeof target - 1);
  if (error == ENOENT && n >= 0)
    return "it is a symbolic link to \"" + target::Printable(std::string_view(target, static_cast<std::size_t>(n))) +
           "\", which does not exist";
  return std::strerror(error);
}

// What a failed write into the directory means: a read-only one (an installed data set run
// from inside it) is better left for a scratch directory of the run's own.
std::string WritableHint(int error) {
  std::string why = std::strerror(error);
  if (error == EACCES || error == EPERM || error == EROFS)
    why += " (the show writes its temporary files beside its data: give a --dir it may write to, or start "
           "it from a directory without data files to run on the data set from a scratch directory)";
  return why;
}

}  // namespace

DosFiles::DosFiles(std::filesystem::path directory, std::filesystem::path dataSet)
    : directory_(std::move(directory)), dataSet_(std::move(dataSet)) {
  directoryFd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!dataSet_.empty()) dataSetFd_ = ::open(dataSet_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fds_.fill(-1);
}

DosFiles::~DosFiles() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
  if (directoryFd_ >= 0) ::close(directoryFd_);
  if (dataSetFd_ >= 0) ::close(dataSetFd_);
}

std::string DosFiles::FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::string DosFiles::HostName(std::string_view dosName) {
  std::string host;
  for (const char ch : dosName) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0xE1) {
      host += "\xC3\x9F";  // ß
    } else if (c == 0xE4) {
      host += "\xCE\xA3";  // Σ
    } else if (c <= 0x20 || c >= 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') {
      return {};
    } else {
      host += ch;
    }
  }
  if (host.empty() || host == "." || host == "..") return {};
  return host;
}

std::optional<std::string> DosFiles::FindExisting(const std::string& hostName) const {
  return FindIn(directoryFd_, hostName);
}

std::optional<std::string> DosFiles::FindInDataSet(const std::string& hostName) const {
  if (hiddenDataSetNames_.contains(FoldCase(hostName))) return std::nullopt;
  return FindIn(dataSetFd_, hostName);
}

void DosFiles::NoteMissing(std::string_view name) {
  missingName_ = name;
  lastFailure_ = {};  // the note is the missing file's
}

std::string DosFiles::MissingFileNote() const {
  if (missingName_.empty()) return {};
  std::error_code ec;
  const std::filesystem::path searched = dataSet_.empty() ? directory_ : dataSet_;
  const std::filesystem::path where = std::filesystem::canonical(searched, ec);
  return "xmas93: the show found no file \"" + missingName_ + "\" in " + (ec ? searched : where).string() +
         " (its data directory; see --dir)";
}

std::uint16_t DosFiles::Failed(std::uint16_t error, const char* action, const std::string& name, int directoryFd,
                               std::string why) {
  const std::filesystem::path& searched = directoryFd == dataSetFd_ && dataSetFd_ >= 0 ? dataSet_ : directory_;
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::canonical(searched, ec);
  lastFailure_ = {error, "xmas93: the show could not " + std::string(action) + " \"" + Printable(name) + "\" in " +
                             Printable((ec ? searched : where).string()) + ": " + why};
  return error;
}

std::string DosFiles::FailureNote(std::uint16_t dosError) const {
  if (dosError == kDosFileNotFound && lastFailure_.error != kDosFileNotFound) return MissingFileNote();
  return lastFailure_.error == dosError ? lastFailure_.note : std::string();
}

std::optional<std::size_t> DosFiles::Slot(std::uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpen) return std::nullopt;
  const std::size_t slot = handle - kFirstHandle;
  if (fds_[slot] < 0) return std::nullopt;
  return slot;
}

std::optional<std::size_t> DosFiles::FreeSlot() const {
  for (std::size_t slot = 0; slot < kMaxOpen; ++slot)
    if (fds_[slot] < 0) return slot;
  return std::nullopt;
}

std::uint16_t DosFiles::OpenRead(std::string_view name, std::uint16_t& handle) {
  const std::string host = HostName(name);
  if (host.empty()) return kDosFileNotFound;
  int dirFd = directoryFd_;
  auto existing = FindExisting(host);
  if (!existing) {
    dirFd = dataSetFd_;
    existing = FindInDataSet(host);
  }
  if (!existing) {
    NoteMissing(host);
    return kDosFileNotFound;
  }
  const auto slot = FreeSlot();
  if (!slot) return kDosTooManyOpenFiles;
  // A FIFO or a device would block the open (a FIFO until a writer comes, for ever) or read
  // what no disk holds: only regular files are opened, and the open itself never waits, in
  // case the entry was swapped after this look.
  struct stat st {};
  if (::fstatat(dirFd, existing->c_str(), &st, 0) != 0)
    return Failed(ErrnoToDos(errno), "open", *existing, dirFd, WhyNotOpened(dirFd, *existing, errno));
  if (!S_ISREG(st.st_mode)) return Failed(kDosAccessDenied, "open", *existing, dirFd, "it is not a plain file");
  const int fd = ::openat(dirFd, existing->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failed(ErrnoToDos(errno), "open", *existing, dirFd, std::strerror(errno));
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return kDosAccessDenied;
  }
  fds_[*slot] = fd;
  handle = static_cast<std::uint16_t>(kFirstHandle + *slot);
  if (watcher) watcher(Use::kOpenedForReading, name, FoldCase(name));
  return kDosOk;
}

std::uint16_t DosFiles::Create(std::string_view name, std::uint16_t& handle) {
  const std::string host = HostName(name);
  if (host.empty()) return kDosAccessDenied;
  const auto existing = FindExisting(host);
  const auto inDataSet = existing ? std::nullopt : FindInDataSet(host);
  // Reuse an existing spelling, also one of the data set's that the new file shadows.
  const std::string target = existing.value_or(inDataSet.value_or(host));
  const auto slot = FreeSlot();
  if (!slot) return kDosTooManyOpenFiles;
  mode_t mode = 0644;
  if (existing || inDataSet) {
    const int dirFd = existing ? directoryFd_ : dataSetFd_;
    std::string why;
    if (const auto error = CheckReplaceable(dirFd, target, mode, why)) return Failed(error, "replace", target, dirFd, why);
  }
  // The old file is unlinked and a new one made, never emptied in place: another hard link
  // to it (a file outside this directory, say) keeps its contents.
  if (existing && ::unlinkat(directoryFd_, target.c_str(), 0) != 0)
    return Failed(ErrnoToDos(errno), "replace", target, directoryFd_, WritableHint(errno));
  const int fd = ::openat(directoryFd_, target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return Failed(ErrnoToDos(errno), "create", target, directoryFd_, WritableHint(errno));
  fds_[*slot] = fd;
  handle = static_cast<std::uint16_t>(kFirstHandle + *slot);
  if (watcher) watcher(Use::kCreated, name, FoldCase(name));
  return kDosOk;
}

std::uint16_t DosFiles::Read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                             std::uint16_t& bytesRead) {
  bytesRead = 0;
  const auto slot = Slot(handle);
  if (!slot) return kDosInvalidHandle;
  std::size_t done = 0;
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

std::uint16_t DosFiles::Write(std::uint16_t handle, const std::uint8_t* buffer, std::uint16_t count) {
  const auto slot = Slot(handle);
  if (!slot) return kDosInvalidHandle;
  std::size_t allowed = count;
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
  // DOS gives sizes in 32 bits. A larger host file reads as the largest size DOS can give,
  // never as its size modulo 4 GiB, which would pass for a small file.
  const auto largest = std::numeric_limits<std::uint32_t>::max();
  size = st.st_size > static_cast<off_t>(largest) ? largest : static_cast<std::uint32_t>(st.st_size);
  return kDosOk;
}

std::uint16_t DosFiles::Close(std::uint16_t handle) {
  const auto slot = Slot(handle);
  if (!slot) return kDosInvalidHandle;
  const int result = ::close(fds_[*slot]);
  fds_[*slot] = -1;
  return result == 0 ? kDosOk : ErrnoToDos(errno);
}

std::uint16_t DosFiles::Delete(std::string_view name) {
  const std::string host = HostName(name);
  if (host.empty()) return kDosFileNotFound;
  const auto existing = FindExisting(host);
  const auto inDataSet = FindInDataSet(host);
  if (!existing && !inDataSet) {
    NoteMissing(host);
    return kDosFileNotFound;
  }
  mode_t mode = 0;
  std::string why;
  if (existing) {
    if (const auto error = CheckReplaceable(directoryFd_, *existing, mode, why))
      return Failed(error, "delete", *existing, directoryFd_, why);
    if (::unlinkat(directoryFd_, existing->c_str(), 0) != 0)
      return Failed(ErrnoToDos(errno), "delete", *existing, directoryFd_, WritableHint(errno));
  } else if (const auto error = CheckReplaceable(dataSetFd_, *inDataSet, mode, why)) {
    return Failed(error, "delete", *inDataSet, dataSetFd_, why);
  }
  // The data set is never written: its file of this name is only hidden from the run.
  if (inDataSet) hiddenDataSetNames_.insert(FoldCase(host));
  return kDosOk;
}

}  // namespace target
