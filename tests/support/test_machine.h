// A headless machine for tests: installed for the test's lifetime, trace kept in memory,
// input scheduled in code, the show's directory a fresh temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "target/runner/scripted_host.h"
#include "target/runner/keymap.h"
#include "target/machine/machine.h"

namespace testing_support {

// A fresh, empty directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::vector<std::uint8_t> Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

class TestMachine {
 public:
  explicit TestMachine(target::MachineConfig config = {}, bool useTempDir = true);
  ~TestMachine();

  target::Machine& machine() { return *machine_; }
  target::ScriptedHost& host() { return host_; }
  target::InputSchedule& input() { return host_.input(); }
  const TempDir& dir() const { return dir_; }

  // Runs show code; returns the exit code it ended with, or -1 when it returned normally.
  int Run(const std::function<void()>& show);

  // The trace lines as text (folded runs as "call xN"), optionally only those starting with a
  // prefix such as "SetColor".
  std::vector<std::string> TraceCalls(const std::string& prefix = "") const;
  void ClearTrace() { machine_->trace().ClearMemory(); }

  // Schedules typing of `text` starting at `seconds`; returns the time after it in seconds.
  double Type(double seconds, std::string_view text);
  void Tap(double seconds, const std::string& keyName, double holdSeconds = 0.05);

  std::vector<std::string> consoleLines;  // every console line the machine mirrored

 private:
  TempDir dir_;
  target::ScriptedHost host_;
  std::unique_ptr<target::Machine> machine_;
  std::unique_ptr<target::MachineInstallation> installation_;
};

// Small helpers the file and program tests share.
inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::vector<std::string> SortedEntries(const std::filesystem::path& dir);  // file names, sorted
std::string ReadText(const std::filesystem::path& path);                  // "" when unreadable

// What a program run through the shell left: its exit code (-1 when it did not exit) and what
// it wrote to stdout and stderr.
struct CommandResult {
  int code = -1;
  std::string out, err;
};
// Runs `commandLine` with `dir` as the current directory, its output caught in dir/stdout.txt
// and dir/stderr.txt.
CommandResult RunInDirectory(const std::filesystem::path& dir, const std::string& commandLine);

// Create, write and close a file through the DOS layer: the first error, or 0.
std::uint16_t WriteAll(target::DosFiles& files, std::string_view name, const std::string& text);

inline target::Nanoseconds Seconds(double s) { return static_cast<target::Nanoseconds>(s * 1e9 + 0.5); }

}  // namespace testing_support
