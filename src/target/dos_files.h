// DOS file semantics over one host directory (the show's current directory): names matched
// without regard to ASCII case, the CP437 letters E1h and E4h as the host names "ß" and "Σ",
// the read-only attribute as the absence of the owner's write bit, DOS error numbers, and no
// following of symbolic links for files the show creates, empties or deletes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace target {

class DosFiles {
 public:
  explicit DosFiles(std::filesystem::path directory = ".");
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  std::uint16_t OpenRead(std::string_view name, std::uint16_t& handle);
  std::uint16_t Create(std::string_view name, std::uint16_t& handle);
  std::uint16_t Read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                     std::uint16_t& bytesRead);
  std::uint16_t Write(std::uint16_t handle, const std::uint8_t* buffer, std::uint16_t count);
  std::uint16_t FileSize(std::uint16_t handle, std::uint32_t& size);
  std::uint16_t Close(std::uint16_t handle);
  std::uint16_t Delete(std::string_view name);

  // The host name a DOS name maps to (before case matching); empty when the name is not a
  // plain name of the current directory.
  static std::string HostName(std::string_view dosName);
  // The existing entry of the directory that matches the name without regard to case.
  std::optional<std::string> FindExisting(const std::string& hostName) const;

  // Test hook: the disk holds only this many more bytes (a full disk reports 101).
  void LimitFreeSpace(std::uint64_t bytes) { freeSpace_ = bytes; }

 private:
  static constexpr std::uint16_t kFirstHandle = 5;  // 0..4 are the standard devices
  static constexpr std::size_t kMaxOpen = 15;
  std::optional<std::size_t> Slot(std::uint16_t handle) const;

  std::filesystem::path directory_;
  int directoryFd_ = -1;
  std::array<int, kMaxOpen> fds_;
  std::optional<std::uint64_t> freeSpace_;
};

}  // namespace target
