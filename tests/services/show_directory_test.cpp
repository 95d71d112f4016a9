// Where a run finds the show's data: --dir as given, else the current directory when it holds
// data files, else the first data set that holds them, beneath a scratch directory of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/data_files.h"
#include "support/test_machine.h"
#include "target/runner/options.h"
#include "target/services/show_directory.h"

using testing_support::TempDir;
using testing_support::Bytes;

namespace {

// A machine that knows the show's data files, as the program hands them in.
target::MachineConfig ShowConfig() {
  target::MachineConfig config;
  config.dataFiles.assign(kDataSetFiles.begin(), kDataSetFiles.end());
  return config;
}

// Runs the test in `dir` as the process's current directory, and returns to where it was.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(ShowDirectory, GivenDirectoryIsUsedAsItIsEvenWithoutDataFiles) {
  TempDir here, given, dataSet;
  dataSet.Write("DATA1", Bytes("logo"));
  const InDirectory in(here.path());
  target::MachineConfig config = ShowConfig();
  config.directory = given.path();
  std::string error;
  int code = 0;
  const auto chosen = target::ShowDirectory::Choose(config, true, {dataSet.path()}, error, code);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(config.directory, given.path());
  EXPECT_TRUE(config.dataSet.empty());
  EXPECT_TRUE(chosen->scratch().empty());
}

TEST(ShowDirectory, GivenDirectoryThatIsNoneEndsWith66) {
  TempDir here;
  here.Write("file", Bytes("x"));
  for (const std::filesystem::path& given : {here.path() / "missing", here.path() / "file"}) {
    SCOPED_TRACE(given);
    target::MachineConfig config = ShowConfig();
    config.directory = given;
    std::string error;
    int code = 0;
    EXPECT_FALSE(target::ShowDirectory::Choose(config, true, {}, error, code));
    EXPECT_EQ(code, target::kExitNoInput);
    EXPECT_NE(error.find(given.string()), std::string::npos) << error;
  }
}

TEST(ShowDirectory, CurrentDirectoryWithAnyDataFileIsUsedAsItIs) {
  // Any one file in any spelling: a broken set in the current directory is the viewer's, and
  // the show's own error then says what is missing.
  for (const char* name : {"DATA1", "zeviz4.dat", "\xC3\x9F"}) {
    SCOPED_TRACE(name);
    TempDir here, dataSet;
    here.Write(name, Bytes("x"));
    dataSet.Write("DATA1", Bytes("logo"));
    const InDirectory in(here.path());
    target::MachineConfig config = ShowConfig();
    std::string error;
    int code = 0;
    const auto chosen = target::ShowDirectory::Choose(config, false, {dataSet.path()}, error, code);
    ASSERT_TRUE(chosen) << error;
    EXPECT_EQ(config.directory, ".");
    EXPECT_TRUE(config.dataSet.empty());
  }
}

TEST(ShowDirectory, WithoutDataFilesHereTheFirstDataSetIsSeenBeneathAScratchRemovedAtTheEnd) {
  TempDir here, empty, dataSet, second, tmp;
  here.Write("notes.txt", Bytes("not a data file"));
  dataSet.Write("DATA3", Bytes("music"));
  second.Write("DATA1", Bytes("logo"));
  const InDirectory in(here.path());
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  target::MachineConfig config = ShowConfig();
  std::string error;
  int code = 0;
  std::filesystem::path scratch;
  {
    const auto chosen = target::ShowDirectory::Choose(
        config, false, {here.path() / "none", empty.path(), dataSet.path(), second.path()}, error, code);
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(chosen) << error;
    scratch = chosen->scratch();
    EXPECT_EQ(config.dataSet, dataSet.path());
    EXPECT_EQ(config.directory, scratch);
    EXPECT_EQ(scratch.parent_path(), tmp.path());
    EXPECT_TRUE(std::filesystem::is_directory(scratch));
    std::ofstream(scratch / "Picture.Dat") << "a temporary file the run left";
  }
  EXPECT_FALSE(std::filesystem::exists(scratch));
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(ShowDirectory, WithNoDataSetAnywhereTheCurrentDirectoryIsUsed) {
  TempDir here, empty;
  const InDirectory in(here.path());
  target::MachineConfig config = ShowConfig();
  std::string error;
  int code = 0;
  const auto chosen = target::ShowDirectory::Choose(config, false, {empty.path(), here.path() / "none"}, error, code);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(config.directory, ".");
  EXPECT_TRUE(config.dataSet.empty());
  EXPECT_TRUE(chosen->scratch().empty());
}

TEST(ShowDirectory, DataSetsBesideTheProgramAreTheInstalledOneThenTheBuildTrees) {
  const auto sets = target::DataSetsBesideProgram();
  ASSERT_EQ(sets.size(), 2u);
  const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(sets[0], (dir.parent_path() / "share" / "xmas93" / "data"));
  EXPECT_EQ(sets[1], dir / "data");
}

}  // namespace
