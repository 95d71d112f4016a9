/*
 * Builds the headless machine that tests run show code on, along with the file and shell helpers
 * they share. The constructor points the machine at a temporary directory, hooks up the trace and
 * the console mirror, then installs the machine; the destructor undoes this in reverse. Show code
 * goes through Run, which turns an exit exception into a return code. Input is scheduled on the
 * scripted host beforehand, at times given in seconds.
 */
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>

namespace testing_support {

std::vector<std::string> SortedEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both streams land in files inside `dir`, so a test that lists the directory afterwards sees
// stdout.txt and stderr.txt as well.
CommandResult RunInDirectory(const std::filesystem::path& dir, const std::string& commandLine) {
  const std::string command = "cd '" + dir.string() + "' && " + commandLine + " > stdout.txt 2> stderr.txt";
  const int status = std::system(command.c_str());
  CommandResult r;
  // std::system gives a wait status, not the exit code itself, so the code has to be unpacked from
  // it.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(dir / "stdout.txt");
  r.err = ReadText(dir / "stderr.txt");
  return r;
}

// The length is handed over as 16 bits, so `text` must stay below 65536 bytes.
std::uint16_t WriteAll(target::DosFiles& files, std::string_view name, const std::string& text) {
  std::uint16_t h = 0;
  if (const auto e = files.Create(name, h)) return e;
  if (const auto e =
          files.Write(h, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint16_t>(text.size())))
    return e;
  return files.Close(h);
}

TempDir::TempDir() {
  // Static, so several directories in one process draw successive numbers from one sequence.
  static std::mt19937_64 rng(static_cast<unsigned>(::getpid()) * 7919u + 17u);
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("xmas93-test-" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000000));
    std::error_code ec;
    // create_directory returns false when the name already exists, so a directory left by someone
    // else is not adopted: the loop draws another number.
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

TestMachine::TestMachine(target::MachineConfig config, bool useTempDir) {
  // Must come before the config is moved into the machine below.
  if (useTempDir) config.directory = dir_.path();
  machine_ = std::make_unique<target::Machine>(std::move(config), host_);
  machine_->trace().KeepInMemory(true);
  machine_->console().mirror = [this](std::string_view line) { consoleLines.emplace_back(line); };
  installation_ = std::make_unique<target::MachineInstallation>(*machine_);
}

TestMachine::~TestMachine() {
  // The installation was built on *machine_, so it goes while the machine still exists.
  installation_.reset();
  machine_.reset();
}

// Exceptions other than ProgramExit pass through to the test. Both return paths flush the console
// mirror first, so consoleLines can be checked right after.
int TestMachine::Run(const std::function<void()>& show) {
  try {
    show();
  } catch (const target::ProgramExit& exit) {
    machine_->console().FlushMirrorIfPending();
    return exit.code;
  }
  machine_->console().FlushMirrorIfPending();
  return -1;
}

std::vector<std::string> TestMachine::TraceCalls(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& line : machine_->trace().lines()) {
    // rfind from position 0 can match only at the start, so this is a prefix test; an empty prefix
    // keeps every line.
    if (line.call.rfind(prefix, 0) != 0) continue;
    out.push_back(line.count > 1 ? line.call + " x" + std::to_string(line.count) : line.call);
  }
  return out;
}

double TestMachine::Type(double seconds, std::string_view text) {
  const auto end = host_.input().AddTyping(Seconds(seconds), text);
  // Nanoseconds back to seconds, so the result can be the start time of the next Type or Tap.
  return static_cast<double>(end) / 1e9;
}

void TestMachine::Tap(double seconds, const std::string& keyName, double holdSeconds) {
  const auto key = target::KeyForName(keyName);
  if (!key) throw std::invalid_argument("unknown key " + keyName);
  host_.input().AddTap(Seconds(seconds), *key, Seconds(holdSeconds));
}

}  // namespace testing_support
