// The Debian package, made from the build as make deb makes it: its fields, its files with
// their modes, stripped programs, the changelog of its version, and lintian's verdict where
// lintian is installed (make test installs it).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "install/installed_files.h"
#include "support/test_machine.h"

using testing_support::RunInDirectory;
using testing_support::TempDir;

namespace {

// The build tree, its path compiled in. Both the cpack configuration and the binary asked for its
// version come from here, so the package and the version it is checked against belong to one
// build.
const std::filesystem::path kBuild = XMAS93_BINARY_DIR;

// The shell's command -v exits with 0 only when the name resolves. The name goes into the command
// unquoted, so pass a plain program name.
bool Installed(const std::string& program) {
  TempDir dir;
  return RunInDirectory(dir.path(), "command -v " + program).code == 0;
}

// The suite's setup runs cpack once and keeps the path of the .deb; the tests then read that one
// package through dpkg-deb and do not change it. The shared state is static because gtest makes a
// new fixture object for each test.
class DebianPackage : public testing::Test {
 protected:
  // One package for the whole suite: cpack takes a few seconds.
  static void SetUpTestSuite() {
    // Held by pointer so that it lives from suite setup to suite teardown: the package lies inside
    // this directory and has to outlast the last test.
    dir_ = new TempDir;
    const auto made = RunInDirectory(dir_->path(), "cpack -G DEB --config '" + (kBuild / "CPackConfig.cmake").string() +
                                                       "' -B '" + (dir_->path() / "out").string() + "'");
    log_ = made.out + made.err;
    // The extension picks out the package, whose full name depends on version and architecture,
    // from whatever else cpack leaves in its output directory.
    for (const auto& e : std::filesystem::directory_iterator(dir_->path() / "out"))
      if (e.path().extension() == ".deb") package_ = e.path();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
  // path, and cpack's own output explains why.
  void SetUp() override { ASSERT_FALSE(package_.empty()) << "cpack made no package:\n" << log_; }

  // Asked for a single field, dpkg-deb prints the value without the name but with a line end,
  // hence the "\n" in the expected values. A failed command gives "", which matches none of them.
  static std::string Field(const std::string& name) {
    const auto r = RunInDirectory(dir_->path(), "dpkg-deb -f '" + package_.string() + "' " + name);
    return r.code == 0 ? r.out : "";
  }
  static std::string Version() {
    // Built by appending: g++ 12 at -O3 takes "'" + path for an overlapping copy (-Wrestrict).
    std::string command = "'";
    command += (kBuild / "xmas93").string();
    command += "' --version";
    const auto r = RunInDirectory(dir_->path(), command);
    // Takes what lies between the first space and the first line end: in "xmas93 0.1.0\n" these
    // are at 6 and 12, so substr(7, 5) gives "0.1.0".
    return r.out.substr(r.out.find(' ') + 1, r.out.find('\n') - r.out.find(' ') - 1);  // "xmas93 0.1.0"
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::filesystem::path package_;
  static inline std::string log_;
};

TEST_F(DebianPackage, FieldsNameTheGameItsVersionArchitectureAndTheLibrariesItLinks) {
  const auto arch = RunInDirectory(dir_->path(), "dpkg --print-architecture");
  ASSERT_EQ(arch.code, 0);
  // The line end is cut off here because the name goes into the middle of the file name below.
  const std::string architecture = arch.out.substr(0, arch.out.find('\n'));
  EXPECT_EQ(package_.filename().string(), "xmas93_" + Version() + "_" + architecture + ".deb");
  const std::map<std::string, std::string> expected = {{"Package", "xmas93\n"},
                                                       {"Version", Version() + "\n"},
                                                       {"Section", "games\n"},
                                                       {"Priority", "optional\n"},
                                                       {"Architecture", architecture + "\n"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(Field(name), value) << name;
  // dpkg-shlibdeps' list: versioned, from the libraries the programs link.
  const std::string depends = Field("Depends");
  // The open "(>= " requires a minimum version to be stated for each library without fixing which,
  // since that depends on the system the package is built on.
  for (const char* library : {"libc6 (>= ", "libsdl2-2.0-0 (>= ", "libpng16-16 (>= ", "libstdc++6 (>= "})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  EXPECT_NE(Field("Maintainer").find('@'), std::string::npos);
  // A synopsis, then an extended description of indented lines.
  const std::string description = Field("Description");
  // rfind from position 0 can match only at the start, so this is a starts-with test; the same
  // form is used throughout the file.
  EXPECT_EQ(description.rfind("1993 VGA Christmas intro", 0), 0u) << description;
  EXPECT_NE(description.find("\n A faithful re-creation"), std::string::npos) << description;
  // In a Debian control field a line holding only " ." stands for a blank line, so this checks
  // that modrender opens a new paragraph.
  EXPECT_NE(description.find("\n .\n modrender"), std::string::npos) << description;
}

TEST_F(DebianPackage, HoldsTheProgramInGamesAndEverythingElseWithDebiansModesAndOwners) {
  const auto listing = RunInDirectory(dir_->path(), "dpkg-deb -c '" + package_.string() + "'");
  ASSERT_EQ(listing.code, 0) << listing.err;
  std::vector<std::string> files;
  std::istringstream lines(listing.out);
  // Each line of the listing is read as six words, so the loop relies on paths without spaces and
  // on entries that are not links, which would add " -> target".
  for (std::string mode, owner, size, date, time, path; lines >> mode >> owner >> size >> date >> time >> path;) {
    SCOPED_TRACE(path);
    EXPECT_EQ(owner, "root/root");
    // Fatal because the substr below cuts off this prefix by its length.
    ASSERT_EQ(path.rfind("./usr/", 0), 0u) << "outside /usr";
    const bool program = path == "./usr/games/xmas93" || path == "./usr/bin/modrender";
    if (mode[0] == 'd') {
      EXPECT_EQ(mode, "drwxr-xr-x");
    } else {
      EXPECT_EQ(mode, program ? "-rwxr-xr-x" : "-rw-r--r--");
      files.push_back(path.substr(std::string("./usr/").size()));
    }
  }
  // The paths are compared in the order of the listing, while the expected list is sorted, so the
  // package has to hold its files in sorted order too.
  EXPECT_EQ(files, install_test::ExpectedFiles("games"));
}

TEST_F(DebianPackage, ProgramsAreStrippedAndTheChangelogIsThisVersions) {
  const std::filesystem::path root = dir_->path() / "root";
  // Extraction with -x only unpacks the files: nothing is installed and no maintainer script runs,
  // so it needs no root.
  ASSERT_EQ(RunInDirectory(dir_->path(), "dpkg-deb -x '" + package_.string() + "' '" + root.string() + "'").code, 0);
  for (const char* program : {"usr/games/xmas93", "usr/bin/modrender"}) {
    std::string sections;
    EXPECT_TRUE(install_test::IsStripped(root / program, &sections)) << program << "\n" << sections;
  }
  const std::string changelog = install_test::Gunzip(root / "usr/share/doc/xmas93/changelog.gz");
  EXPECT_EQ(changelog.rfind("xmas93 (" + Version() + ") ", 0), 0u) << changelog;
  // Gunzip gives "" for a page that is absent or damaged, so one check covers both.
  EXPECT_FALSE(install_test::Gunzip(root / "usr/share/man/man6/xmas93.6.gz").empty());
}

TEST_F(DebianPackage, LintianFindsNoError) {
  if (!Installed("lintian")) GTEST_SKIP() << "lintian is not installed";
  const auto verdict = RunInDirectory(dir_->path(), "lintian '" + package_.string() + "'");
  std::istringstream lines(verdict.out);
  // Lintian starts each error with "E: ". Warnings start with "W: " and pass this loop; the exit
  // code is checked separately.
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  EXPECT_EQ(verdict.code, 0) << verdict.out << verdict.err;
}

}  // namespace
