#include "target/services/show_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>

#include "target/services/dos_files.h"
#include "target/runner/options.h"
#include "target/runner/printable.h"

#ifndef XMAS93_INSTALLED_DATA
#define XMAS93_INSTALLED_DATA "../share/xmas93/data"  // relative to the program's directory
#endif

namespace target {

ShowDirectory::ShowDirectory(ShowDirectory&& other) noexcept : scratch_(std::move(other.scratch_)) {
  other.scratch_.clear();
}

ShowDirectory::~ShowDirectory() {
  if (scratch_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);  // removes links themselves, never what they name
}

bool HoldsDataFiles(const std::filesystem::path& directory, const std::vector<std::string>& dataFiles) {
  // One pass over the directory, which may be a large one (a home directory), before the show.
  std::set<std::string> wanted;
  for (const std::string& name : dataFiles) wanted.insert(DosFiles::FoldCase(DosFiles::HostName(name)));
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    if (wanted.contains(DosFiles::FoldCase(it->path().filename().string()))) return true;
  return false;
}

std::vector<std::filesystem::path> DataSetsBesideProgram() {
  // The program's own file, not argv[0], which whoever starts it can point anywhere.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return {};
  const std::filesystem::path dir = program.parent_path();
  return {(dir / XMAS93_INSTALLED_DATA).lexically_normal(), dir / "data"};
}

std::optional<ShowDirectory> ShowDirectory::Choose(MachineConfig& config, bool directoryGiven,
                                                   const std::vector<std::filesystem::path>& dataSets,
                                                   std::string& error, int& exitCode) {
  std::error_code ec;
  config.dataSet.clear();
  if (directoryGiven) {
    if (!std::filesystem::is_directory(config.directory, ec)) {
      error = "cannot read the directory " + Printable(config.directory.string());
      exitCode = kExitNoInput;
      return std::nullopt;
    }
    return ShowDirectory({});
  }
  config.directory = ".";
  if (HoldsDataFiles(config.directory, config.dataFiles)) return ShowDirectory({});
  for (const std::filesystem::path& dataSet : dataSets) {
    if (!HoldsDataFiles(dataSet, config.dataFiles)) continue;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "xmas93-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = "cannot make a scratch directory " + Printable(pattern) + ": " + std::strerror(errno);
      exitCode = kExitCannotWrite;
      return std::nullopt;
    }
    config.directory = pattern;
    config.dataSet = std::filesystem::absolute(dataSet, ec);
    if (ec) config.dataSet = dataSet;
    return ShowDirectory(pattern);
  }
  // No data set anywhere: the show looks in the current directory and says what it misses.
  return ShowDirectory({});
}

}  // namespace target
