#include "target/runner/output_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "target/runner/printable.h"
#include "target/services/dos_files.h"

namespace target {
namespace {

struct FileId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// The names the show reads and writes, folded as the DOS layer folds them, with what each is.
using ShowFileNames = std::map<std::string, std::string_view>;
ShowFileNames NamesOfShowFiles(const MachineConfig& config) {
  ShowFileNames wanted;
  for (const std::string& name : config.dataFiles)
    wanted.emplace(DosFiles::FoldCase(DosFiles::HostName(name)), "data file");
  for (const std::string& name : config.temporaryFiles)
    wanted.emplace(DosFiles::FoldCase(DosFiles::HostName(name)), "temporary file");
  return wanted;
}

struct Inputs {
  std::map<FileId, std::string> files;            // what each input file is
  std::map<FileId, std::string> showDirectories;  // the directories the show finds its files in
};

// The show's own files in `directory`, found as the DOS layer finds them, in any case.
void AddShowFiles(const std::filesystem::path& directory, const ShowFileNames& names, Inputs& inputs) {
  if (const auto id = IdOf(directory.string())) inputs.showDirectories.emplace(*id, directory.string());
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const auto found = names.find(DosFiles::FoldCase(it->path().filename().string()));
    if (found == names.end()) continue;
    if (const auto id = IdOf(it->path().string()))
      inputs.files.emplace(*id, "the show's " + std::string(found->second) + " " + Printable(it->path().string()));
  }
}

}  // namespace

std::optional<std::string> OutputOntoInput(const std::vector<std::string>& outputs, const MachineConfig& config,
                                           const std::optional<std::string>& scriptPath) {
  Inputs inputs;
  if (scriptPath)
    if (const auto id = IdOf(*scriptPath)) inputs.files.emplace(*id, "the script " + Printable(*scriptPath));
  const ShowFileNames names = NamesOfShowFiles(config);
  AddShowFiles(config.directory, names, inputs);
  if (!config.dataSet.empty()) AddShowFiles(config.dataSet, names, inputs);
  for (const std::string& output : outputs) {
    struct stat st {};
    if (::stat(output.c_str(), &st) == 0) {
      // A device or pipe (/dev/null, /dev/stdout) is written, never replaced.
      if (!S_ISREG(st.st_mode)) continue;
      if (const auto input = inputs.files.find({st.st_dev, st.st_ino}); input != inputs.files.end())
        return Printable(output) + " is " + input->second + ", which this run reads: name another file for the output";
      continue;
    }
    // A new file beside the show's, under one of its names in another case, is what the DOS
    // layer may open in its place.
    const std::filesystem::path path(output);
    const auto parent = IdOf(path.has_parent_path() ? path.parent_path().string() : ".");
    const auto name = names.find(DosFiles::FoldCase(path.filename().string()));
    if (parent && inputs.showDirectories.contains(*parent) && name != names.end())
      return Printable(output) + " would be taken for the show's " + std::string(name->second) + " " +
             Printable(path.filename().string()) + ": name another file for the output";
  }
  return std::nullopt;
}

bool RemoveFailedOutput(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0;
}

bool ConsoleOutputWritten(int firstError, std::string& why) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout) && firstError == 0) return true;
  const int error = firstError != 0 ? firstError : errno;
  why = error != 0 ? std::strerror(error) : "a write failed";
  return false;
}

}  // namespace target
