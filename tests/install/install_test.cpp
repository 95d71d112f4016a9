// Where the program finds its data, through the real binary: started anywhere it plays the
// data set beside it and writes nothing there; a missing file is named with the directory
// searched; an install staged under DESTDIR holds everything, runs from any directory, and its
// manifest uninstalls it to nothing of ours.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "data/data_files.h"
#include "install/installed_files.h"
#include "support/test_machine.h"
#include "support/png_file.h"
#include "target/services/dos_files.h"

using testing_support::ReadText;
using testing_support::TempDir;

namespace {

const std::filesystem::path kBuild = XMAS93_BINARY_DIR;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each file's name, size and time of last change: what a write into the directory would move.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> Listing(
    const std::filesystem::path& dir) {
  std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> listing;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    listing[e.path().filename().string()] = {e.file_size(), e.last_write_time()};
  return listing;
}

// Through the dialog (silence, 8000 Hz), then ESC every second for whatever waits for it.
void WriteScript(const std::filesystem::path& path) {
  std::ofstream out(path);
  out << "0.5 type p\n1.0 type 8000\\n\n";
  for (int second = 3; second <= 400; ++second) out << second << " tap Esc\n";
}

const char* const kLastGreetingLine = "Type OLVI.NFO for information and CONTACT.US! for contacting info!";
const char* const kLastSecretLine = "Secret part is tested on animals";

// Runs `program` in `dir` with the script and no --dir, its scratch directory kept under
// dir/tmp so the test sees that it is gone afterwards.
int RunWithoutDir(const std::filesystem::path& program, const TempDir& dir, const std::string& parameters = "") {
  WriteScript(dir.path() / "input.script");
  std::filesystem::create_directory(dir.path() / "tmp");
  return Shell("cd '" + dir.path().string() + "' && TMPDIR='" + (dir.path() / "tmp").string() + "' '" +
               program.string() + "' --headless --script input.script " + parameters + " > stdout.txt 2> stderr.txt");
}

class BuiltProgram : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kBuild / "xmas93") || !std::filesystem::exists(kBuild / "data" / "DATA1"))
      GTEST_FAIL() << "build/xmas93 and its data set have to be built first";
  }
};

TEST_F(BuiltProgram, StartedElsewhereWithoutDirPlaysTheBuiltDataSetAndWritesNothingThere) {
  const auto before = Listing(kBuild / "data");
  for (const char* parameters : {"", "whim"}) {
    SCOPED_TRACE(parameters);
    TempDir dir;
    EXPECT_EQ(RunWithoutDir(kBuild / "xmas93", dir, parameters), 0) << ReadText(dir.path() / "stderr.txt");
    const std::string out = ReadText(dir.path() / "stdout.txt");
    EXPECT_NE(out.find(*parameters ? kLastSecretLine : kLastGreetingLine), std::string::npos) << out;
    EXPECT_TRUE(ReadText(dir.path() / "stderr.txt").empty()) << ReadText(dir.path() / "stderr.txt");
    // The temporary files went to the run's scratch directory, and that is gone.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));
    for (const char* left : {"Picture.Dat", "Picture2.Dat", "Picture.Pal"})
      EXPECT_FALSE(std::filesystem::exists(dir.path() / left)) << left;
  }
  EXPECT_EQ(Listing(kBuild / "data"), before);
}

TEST_F(BuiltProgram, BuildsDataDirectoryHoldsTheDataSetAndNothingElse) {
  // No test runs the show there: a run that ends early would leave its temporary files behind,
  // and the next install would ship them.
  std::vector<std::string> expected = {".stamp"}, present;
  for (const std::string_view name : kDataSetFiles) expected.push_back(target::DosFiles::HostName(name));
  for (const auto& e : std::filesystem::directory_iterator(kBuild / "data"))
    present.push_back(e.path().filename().string());
  std::sort(expected.begin(), expected.end());
  std::sort(present.begin(), present.end());
  EXPECT_EQ(present, expected) << "a run of the show in " << (kBuild / "data").string()
                               << " ended early and left its temporary files there";
}

TEST_F(BuiltProgram, MissingDataFileGivesTheShowsErrorAndALineNamingItAndTheDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "set");
  for (const std::string_view name : kDataSetFiles)
    if (name != kOpeningPresentsFile) {
      const std::string host = target::DosFiles::HostName(name);
      std::filesystem::copy_file(kBuild / "data" / host, dir.path() / "set" / host);
    }
  WriteScript(dir.path() / "input.script");
  const int code = Shell("cd '" + dir.path().string() + "' && '" + (kBuild / "xmas93").string() +
                         "' --headless --dir set --script input.script > stdout.txt 2> stderr.txt");
  EXPECT_EQ(code, 2);
  const std::string err = ReadText(dir.path() / "stderr.txt");
  std::istringstream lines(err);
  std::string first, second, third;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first, "Runtime error 002 at 0020:0010.") << err;
  EXPECT_NE(second.find("\"DATA2\""), std::string::npos) << err;
  EXPECT_NE(second.find(std::filesystem::canonical(dir.path() / "set").string()), std::string::npos) << err;
  EXPECT_FALSE(std::getline(lines, third)) << err;
}

// The module is the kit's to read: its own message says only "Error in music file!", and the
// line on stderr names the file and the directory all the same.
TEST_F(BuiltProgram, MissingModuleGivesTheKitsMessageAndALineNamingItAndTheDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "set");
  for (const std::string_view name : kDataSetFiles)
    if (name != kModuleFile) {
      const std::string host = target::DosFiles::HostName(name);
      std::filesystem::copy_file(kBuild / "data" / host, dir.path() / "set" / host);
    }
  std::ofstream(dir.path() / "input.script") << "0.5 type h\n1.0 type 22050\\n\n";  // a device that plays
  const int code = Shell("cd '" + dir.path().string() + "' && '" + (kBuild / "xmas93").string() +
                         "' --headless --dir set --script input.script > stdout.txt 2> stderr.txt");
  EXPECT_EQ(code, 1);
  EXPECT_NE(ReadText(dir.path() / "stdout.txt").find("Error in music file!"), std::string::npos);
  const std::string err = ReadText(dir.path() / "stderr.txt");
  EXPECT_NE(err.find("\"DATA3\""), std::string::npos) << err;
  EXPECT_NE(err.find(std::filesystem::canonical(dir.path() / "set").string()), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The build's install manifest as it was before the test, put back afterwards: a build that has
// been installed from keeps the manifest that make uninstall reads.
class KeptFile {
 public:
  explicit KeptFile(std::filesystem::path path) : path_(std::move(path)), existed_(std::filesystem::exists(path_)) {
    if (existed_) content_ = ReadText(path_);
  }
  ~KeptFile() {
    if (existed_) std::ofstream(path_, std::ios::binary) << content_;
    else std::filesystem::remove(path_);
  }

 private:
  std::filesystem::path path_;
  bool existed_;
  std::string content_;
};

TEST_F(BuiltProgram, InstallUnderDestdirHoldsEverythingStrippedRunsAndUninstallsToNothingOfOurs) {
  const std::filesystem::path manifest = kBuild / "install_manifest.txt";
  const KeptFile kept(manifest);
  TempDir dir;
  const std::filesystem::path stage = dir.path() / "stage", prefix = stage / "usr" / "local";
  ASSERT_EQ(Shell("DESTDIR='" + stage.string() + "' cmake --install '" + kBuild.string() + "' --prefix /usr/local > '" +
                  (dir.path() / "install.txt").string() + "' 2>&1"),
            0)
      << ReadText(dir.path() / "install.txt");

  // Exactly these files: the data set without a stamp or a temporary file, both programs.
  EXPECT_EQ(install_test::FilesUnder(prefix), install_test::ExpectedFiles("bin"));
  for (const char* program : {"bin/xmas93", "bin/modrender"}) {
    std::string sections;
    EXPECT_TRUE(install_test::IsStripped(prefix / program, &sections)) << program << "\n" << sections;
  }

  const std::string man = install_test::Gunzip(prefix / "share" / "man" / "man6" / "xmas93.6.gz");
  EXPECT_EQ(man.rfind(".TH XMAS93 6", 0), 0u) << man.substr(0, 200);
  EXPECT_NE(man.find("\\-\\-dir DIR"), std::string::npos);
  EXPECT_NE(man.find("\\-\\-headless"), std::string::npos);
  const std::string modrenderMan = install_test::Gunzip(prefix / "share" / "man" / "man1" / "modrender.1.gz");
  EXPECT_EQ(modrenderMan.rfind(".TH MODRENDER 1", 0), 0u) << modrenderMan.substr(0, 200);
  for (const char* text :
       {"\n.SH SYNOPSIS\nmodrender IN.mod OUT.wav", "\\-\\-rate HZ", "\\-\\-seconds S", "Exit codes: 0 written"})
    EXPECT_NE(modrenderMan.find(text), std::string::npos) << text << "\n" << modrenderMan;
  const std::string desktop = ReadText(prefix / "share" / "applications" / "xmas93.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=xmas93\n", "\nIcon=xmas93\n"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  // What menus read it with: desktop-file-utils' validator (make test installs it).
  const std::filesystem::path entry = prefix / "share" / "applications" / "xmas93.desktop";
  EXPECT_EQ(
      Shell("desktop-file-validate '" + entry.string() + "' > '" + (dir.path() / "validate.txt").string() + "' 2>&1"),
      0)
      << ReadText(dir.path() / "validate.txt");
  const auto icon =
      testing_support::ReadPng((prefix / "share" / "icons" / "hicolor" / "128x128" / "apps" / "xmas93.png").string());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 128);
  EXPECT_EQ(icon->height, 128);
  EXPECT_NE(icon->At(64, 64), (std::array<int, 3>{0, 0, 0}));  // the tree, not an empty square

  // Run from yet another directory: the installed program finds the installed data set.
  const std::filesystem::path data = prefix / "share" / "xmas93" / "data";
  const auto before = Listing(data);
  TempDir elsewhere;
  EXPECT_EQ(RunWithoutDir(prefix / "bin" / "xmas93", elsewhere), 0) << ReadText(elsewhere.path() / "stderr.txt");
  EXPECT_NE(ReadText(elsewhere.path() / "stdout.txt").find(kLastGreetingLine), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path() / "tmp"));
  EXPECT_EQ(Listing(data), before);
  EXPECT_EQ(
      testing_support::RunInDirectory(elsewhere.path(), "'" + (prefix / "bin" / "modrender").string() + "' --help")
          .code,
      0);

  // Uninstalled from the manifest: not a file left, nor a directory of ours; the shared
  // directories stay.
  const auto uninstall = testing_support::RunInDirectory(
      dir.path(), "DESTDIR='" + stage.string() + "' cmake -DMANIFEST='" + manifest.string() + "' -P '" +
                      XMAS93_SOURCE_DIR + "/packaging/uninstall.cmake'");
  EXPECT_EQ(uninstall.code, 0) << uninstall.out << uninstall.err;
  EXPECT_NE(uninstall.out.find("Uninstalled: " + std::to_string(install_test::ExpectedFiles("bin").size()) + " files"),
            std::string::npos)
      << uninstall.out;
  EXPECT_EQ(install_test::FilesUnder(stage), std::vector<std::string>{});
  for (const auto& e : std::filesystem::recursive_directory_iterator(stage))
    EXPECT_EQ(std::filesystem::relative(e.path(), stage).string().find("xmas93"), std::string::npos) << e.path();
  EXPECT_TRUE(std::filesystem::is_directory(prefix / "bin"));
  EXPECT_TRUE(std::filesystem::is_directory(prefix / "share" / "man" / "man6"));
}

// Runs the uninstall script on `manifest` with DESTDIR=stage, as `user` ("" for the caller):
// the exit code and what it wrote, cmake's wrapped lines joined into one.
testing_support::CommandResult Uninstall(const TempDir& dir, const std::filesystem::path& manifest,
                                         const std::filesystem::path& stage, const std::string& user = "") {
  auto result = testing_support::RunInDirectory(dir.path(), "DESTDIR='" + stage.string() + "' " + user +
                                                                " cmake -DMANIFEST='" + manifest.string() + "' -P '" +
                                                                XMAS93_SOURCE_DIR + "/packaging/uninstall.cmake'");
  std::string joined;
  std::istringstream words(result.out + result.err);
  for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
  result.out = joined;
  return result;
}

TEST(Uninstall, WithoutAManifestSaysWhatIsMissingAndFails) {
  TempDir dir;
  const auto result = Uninstall(dir, dir.path() / "install_manifest.txt", dir.path());
  EXPECT_NE(result.code, 0);
  EXPECT_NE(
      result.out.find("nothing to uninstall: " + (dir.path() / "install_manifest.txt").string() + " does not exist"),
      std::string::npos)
      << result.out;
}

// A small installed tree of the manifest's files, one of them already gone: removed by one who
// may, it leaves the shared directory and an unrelated file; one who may not remove the files
// hears which and gets a failure, never a success with the files still there.
TEST(Uninstall, RemovesTheListedFilesOrSaysWhichItCouldNot) {
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
  const std::filesystem::path stage = dir.path() / "stage";
  const std::vector<std::string> listed = {"/usr/local/bin/xmas93", "/usr/local/share/xmas93/data/DATA1",
                                           "/usr/local/share/xmas93/data/\xCE\xA3", "/usr/local/share/doc/xmas93/gone"};
  std::ofstream(dir.path() / "manifest.txt") << listed[0] << "\n"
                                             << listed[1] << "\n"
                                             << listed[2] << "\n"
                                             << listed[3];
  const auto makeTree = [&] {
    for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
      std::filesystem::create_directories(std::filesystem::path(stage.string() + listed[i]).parent_path());
      std::ofstream(stage.string() + listed[i]) << "x";
    }
    std::filesystem::create_directories(stage / "usr/local/share/doc/xmas93");
    std::ofstream(stage / "usr/local/bin/other") << "not ours";
  };

  makeTree();
  if (::geteuid() == 0) {  // a user who may not: nobody, by setpriv
    const auto refused =
        Uninstall(dir, dir.path() / "manifest.txt", stage, "setpriv --reuid=65534 --regid=65534 --clear-groups");
    EXPECT_NE(refused.code, 0) << refused.out;
    EXPECT_NE(refused.out.find("could not remove"), std::string::npos) << refused.out;
    for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
      EXPECT_NE(refused.out.find(stage.string() + listed[i]), std::string::npos) << listed[i] << "\n" << refused.out;
      EXPECT_TRUE(std::filesystem::exists(stage.string() + listed[i])) << listed[i];
    }
  }

  const auto done = Uninstall(dir, dir.path() / "manifest.txt", stage);
  EXPECT_EQ(done.code, 0) << done.out;
  EXPECT_NE(done.out.find("Already gone: " + stage.string() + listed[3]), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("Uninstalled: 3 files"), std::string::npos) << done.out;
  EXPECT_EQ(install_test::FilesUnder(stage), std::vector<std::string>{"usr/local/bin/other"});
  EXPECT_FALSE(std::filesystem::exists(stage / "usr/local/share/xmas93"));
  EXPECT_FALSE(std::filesystem::exists(stage / "usr/local/share/doc/xmas93"));
  EXPECT_TRUE(std::filesystem::is_directory(stage / "usr/local/share/doc"));
}

}  // namespace
