// DOS file semantics over one host directory (the show's current directory): names matched
// without regard to ASCII case, the CP437 letters E1h and E4h as the host names "ß" and "Σ",
// the read-only attribute as the absence of the owner's write bit, DOS error numbers, only
// regular files opened at all, and no following of links for files the show creates, empties
// or deletes.
//
// The current directory can also be a data set that the run must never write: it is seen
// beneath a scratch directory, which takes every file the show creates and shadows the data
// set's file of the same name; a deleted name of the data set stays hidden for the run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace target {

class DosFiles {
 public:
  // `directory` takes the show's writes; `dataSet`, when not empty, is seen beneath it read-only.
  explicit DosFiles(std::filesystem::path directory = ".", std::filesystem::path dataSet = {});
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  const std::filesystem::path& dataSet() const { return dataSet_; }

  std::uint16_t OpenRead(std::string_view name, std::uint16_t& handle);
  std::uint16_t Create(std::string_view name, std::uint16_t& handle);
  std::uint16_t Read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count, std::uint16_t& bytesRead);
  std::uint16_t Write(std::uint16_t handle, const std::uint8_t* buffer, std::uint16_t count);
  std::uint16_t FileSize(std::uint16_t handle, std::uint32_t& size);
  std::uint16_t Close(std::uint16_t handle);
  std::uint16_t Delete(std::string_view name);

  // The host name a DOS name maps to (before case matching); empty when the name is not a
  // plain name of the current directory.
  static std::string HostName(std::string_view dosName);
  // A name as DOS compares it: ASCII letters in lower case, every other byte as it is.
  static std::string FoldCase(std::string_view name);
  // The existing entry of the writable directory that matches the name without regard to case.
  std::optional<std::string> FindExisting(const std::string& hostName) const;

  // For the person at the terminal, after the show's own "file not found": the last name that
  // was not found and where it was looked for. Empty when every name was found.
  std::string MissingFileNote() const;
  // After any of the show's runtime errors: which file and why, when the last call that failed
  // failed with that DOS error (a read-only directory, a symbolic link the show does not write
  // through, one that names nothing). Empty otherwise.
  std::string FailureNote(std::uint16_t dosError) const;

  // Told of every file opened for reading and every file created, with the name as the caller
  // spelled it and as DOS compares it; only watches, the files are not its business.
  enum class Use { kOpenedForReading, kCreated };
  std::function<void(Use, std::string_view name, std::string_view foldedName)> watcher;

  // Test hook: the disk holds only this many more bytes (a full disk reports 101).
  void LimitFreeSpace(std::uint64_t bytes) { freeSpace_ = bytes; }

 private:
  static constexpr std::uint16_t kFirstHandle = 5;  // 0..4 are the standard devices
  static constexpr std::size_t kMaxOpen = 15;
  std::optional<std::size_t> Slot(std::uint16_t handle) const;
  std::optional<std::size_t> FreeSlot() const;
  // The data set's entry for a name, unless the run has deleted it.
  std::optional<std::string> FindInDataSet(const std::string& hostName) const;
  void NoteMissing(std::string_view name);
  // Records why a call on `name` in `directoryFd`'s directory failed; returns `error`.
  std::uint16_t Failed(std::uint16_t error, const char* action, const std::string& name, int directoryFd,
                       std::string why);

  std::filesystem::path directory_;
  std::filesystem::path dataSet_;
  int directoryFd_ = -1;
  int dataSetFd_ = -1;
  std::set<std::string> hiddenDataSetNames_;  // case-folded
  std::array<int, kMaxOpen> fds_;
  std::optional<std::uint64_t> freeSpace_;
  std::string missingName_;
  struct Failure {
    std::uint16_t error = 0;
    std::string note;
  };
  Failure lastFailure_;
};

}  // namespace target
