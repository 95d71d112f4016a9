// Where the show finds its data: the one decision both front ends share.
//
// --dir DIR is the show's current directory as it is. Without it, the current directory is used
// when it holds any of the show's data files; otherwise the data set that was built or installed
// beside the program is seen as the current directory, read-only, beneath a scratch directory of
// the run's own that takes the show's temporary files and is removed at the end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "target/machine/machine_config.h"

namespace target {

class ShowDirectory {
 public:
  ShowDirectory(ShowDirectory&& other) noexcept;
  ShowDirectory& operator=(ShowDirectory&&) = delete;
  ShowDirectory(const ShowDirectory&) = delete;
  ~ShowDirectory();  // removes the scratch directory, if the run has one

  // Sets config.directory and config.dataSet for the run. Without --dir, the data sets are
  // tried in the order given, each holding one of config.dataFiles or not. Nullopt with a message and an exit code when the run cannot start.
  static std::optional<ShowDirectory> Choose(MachineConfig& config, bool directoryGiven,
                                             const std::vector<std::filesystem::path>& dataSets, std::string& error,
                                             int& exitCode);

  const std::filesystem::path& scratch() const { return scratch_; }

 private:
  explicit ShowDirectory(std::filesystem::path scratch) : scratch_(std::move(scratch)) {}
  std::filesystem::path scratch_;
};

// Whether the directory holds at least one of the show's data files (in any case of spelling).
bool HoldsDataFiles(const std::filesystem::path& directory, const std::vector<std::string>& dataFiles);

// The data sets beside the running program, in the order to try: the installed one
// (bin/../share/xmas93/data) and the build tree's (build/data next to build/xmas93).
std::vector<std::filesystem::path> DataSetsBesideProgram();

}  // namespace target
