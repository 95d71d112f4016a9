// The whole program, headless, given what a careless or hostile user gives it: another run in
// the same directory, outputs onto its inputs or onto a full disk, names full of control
// bytes, inputs that never end. Nothing of the user's may be lost, and every refusal says why.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/test_machine.h"

using testing_support::ReadText;
using testing_support::TempDir;

namespace {

const std::string kBinary = std::string(XMAS93_BINARY_DIR) + "/xmas93";
const std::string kData = std::string(XMAS93_BINARY_DIR) + "/data";

// The secret part: the dialog, its warning's key, and the key that ends its colour cycling.
const std::string kSecretPart = "0.5 type p\n1 type 8000\\n\n3 tap a\n45 tap a\n";

class HostileRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kBinary) || !std::filesystem::exists(kData + "/DATA1"))
      GTEST_FAIL() << "build/xmas93 and its data set have to be built first";
    std::filesystem::copy(kData, dir_.path() / "data");
    std::ofstream(dir_.path() / "show.script") << kSecretPart;
  }
  // xmas93 --headless --dir data --script show.script OPTIONS, in the test's directory;
  // `shell` goes before the program (a ulimit, say) and `redirect` after it.
  testing_support::CommandResult Run(const std::string& options, const std::string& shell = "",
                                     const std::string& redirect = "> stdout.txt") const {
    const std::string command = "cd '" + dir_.path().string() + "' && " + shell + " '" + kBinary +
                                "' --headless --dir data --script show.script " + options + " " + redirect +
                                " 2> stderr.txt";
    const int status = std::system(command.c_str());
    testing_support::CommandResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(dir_.path() / "stdout.txt");
    r.err = ReadText(dir_.path() / "stderr.txt");
    return r;
  }
  TempDir dir_;
};

TEST_F(HostileRun, ARunInADirectoryAnotherRunHoldsIsRefusedBeforeAnythingRuns) {
  // Another run, as far as the lock can tell: the directory's lock held by this process.
  const int held = ::open((dir_.path() / "data").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const auto refused = Run("whim");
  EXPECT_EQ(refused.code, 75);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("xmas93: another xmas93 is running in data"), std::string::npos) << refused.err;
  ::close(held);
  const auto alone = Run("whim");
  EXPECT_EQ(alone.code, 0) << alone.err;
}

TEST_F(HostileRun, AnOutputOntoOneOfTheRunsInputsIsRefusedAndTheInputKept) {
  const auto module = dir_.Read("data/DATA3");
  std::filesystem::create_hard_link(dir_.path() / "data" / "Cop.Dat", dir_.path() / "copper-link");
  const struct {
    const char* options;
    const char* says;
  } kCases[] = {
      {"--wav data/DATA3", "data/DATA3 is the show's data file data/DATA3, which this run reads"},
      {"--wav data/data3", "data/data3 would be taken for the show's data file data3"},
      {"--trace copper-link", "copper-link is the show's data file data/Cop.Dat"},
      {"--shot 1:show.script", "show.script is the script show.script"},
      {"--video data/./DATA1", "data/./DATA1 is the show's data file data/DATA1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    const auto r = Run(std::string(c.options) + " whim");
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(dir_.Read("data/DATA3"), module);
  EXPECT_EQ(ReadText(dir_.path() / "show.script"), kSecretPart);
  // Devices are written, not replaced: they are no input of the run.
  EXPECT_EQ(Run("--wav /dev/null --trace /dev/null whim").code, 0);
}

// A file size limit stands in for a full disk: every write past it fails. 64 KiB still holds
// the show's own temporary files (64,000 bytes at most); 4 KiB holds not even them, so that
// run ends with the show's runtime error, its shot (9 KB) failed too.
TEST_F(HostileRun, OutputsThatCouldNotBeWrittenWholeAreNotLeftBehind) {
  const struct {
    const char* options;
    int kib;
    int code;
    std::vector<std::string> outputs, says;
  } kCases[] = {
      {"--trace trace.txt --wav sound.wav", 64, 73, {"trace.txt", "sound.wav"},
       {"cannot write the trace trace.txt\n", "cannot write sound.wav\n"}},
      {"--shot 2:shot.png", 4, 5, {"shot.png"}, {"cannot write shot.png\n"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    const auto r = Run(std::string(c.options) + " whim", "trap '' XFSZ; prlimit --fsize=" + std::to_string(c.kib * 1024));
    EXPECT_EQ(r.code, c.code) << r.err;
    for (const std::string& says : c.says) EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    for (const std::string& output : c.outputs) EXPECT_FALSE(dir_.Exists(output)) << output;
  }
}

TEST_F(HostileRun, ConsoleOutputThatCannotBeWrittenEndsWith73) {
  const auto r = Run("whim", "", "> /dev/full");
  EXPECT_EQ(r.code, 73);
  EXPECT_NE(r.err.find("xmas93: cannot write the console output to stdout: No space left on device"),
            std::string::npos)
      << r.err;
}

TEST_F(HostileRun, AScriptWithoutEndIsRefusedAtItsLimit) {
  const auto r = Run("--script /dev/zero");
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err, "xmas93: cannot read the script /dev/zero: larger than a script can be (more than 16 MiB)\n");
}

TEST_F(HostileRun, PathsInMessagesShowTheirControlBytesEscaped) {
  const struct {
    const char* options;
    int code;
    const char* says;  // the whole of stderr
  } kCases[] = {
      {"--dir '\x1b[31mX'", 66, "xmas93: cannot read the directory \\x1B[31mX\n"},
      {"--trace '\x1b[2J/t'", 73, "xmas93: cannot write the trace \\x1B[2J/t\n"},
      {"--wav '\x1b]0;x\x07/w.wav'", 73, "xmas93: cannot write \\x1B]0;x\\x07/w.wav\n"},
      {"--video 'v.\x1b[5m'", 73, "xmas93: the video must be .y4m, .mkv or .mp4: v.\\x1B[5m\n"},
      {"--script '\x1b[1m'", 66, "xmas93: cannot read the script \\x1B[1m: No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    const auto r = Run(c.options);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.says);
  }
}

std::uint32_t Little32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
}

// A run on the data set beside the program, its scratch directory in the test's TMPDIR, stopped
// by a signal while it runs: it ends as a run ends, the WAV finished, nothing left behind. The
// video (its frames into /dev/null) keeps the run going for a few seconds.
TEST_F(HostileRun, AStopSignalEndsTheRunWithItsOutputsFinishedAndNothingLeftBehind) {
  std::filesystem::create_directory(dir_.path() / "tmp");
  std::filesystem::create_directory(dir_.path() / "elsewhere");
  std::filesystem::create_symlink("/dev/null", dir_.path() / "frames.y4m");
  std::ofstream(dir_.path() / "long.script") << ReadText(std::string(XMAS93_SOURCE_DIR) + "/examples/show.txt");
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    const std::string command = "cd '" + (dir_.path() / "elsewhere").string() + "' && { TMPDIR=../tmp '" + kBinary +
                                "' --headless --script ../long.script --wav ../sound.wav --video ../frames.y4m "
                                "> /dev/null 2> ../stderr.txt & pid=$!; "
                                "while [ ! -s ../sound.wav ]; do sleep 0.01; done; sleep 0.2; kill -" +
                                signal + " $pid; wait $pid; echo $? > ../code.txt; }";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const int code = std::stoi(ReadText(dir_.path() / "code.txt"));
    EXPECT_EQ(code, std::string(signal) == "INT" ? 130 : std::string(signal) == "TERM" ? 143 : 129);
    EXPECT_NE(ReadText(dir_.path() / "stderr.txt").find(std::string("xmas93: stopped by SIG") + signal),
              std::string::npos)
        << ReadText(dir_.path() / "stderr.txt");
    EXPECT_EQ(testing_support::SortedEntries(dir_.path() / "tmp"), std::vector<std::string>{});
    EXPECT_EQ(testing_support::SortedEntries(dir_.path() / "elsewhere"), std::vector<std::string>{});
    const auto wav = dir_.Read("sound.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(Little32(wav, 40), wav.size() - 44);  // the data chunk's size is what it holds
  }
}

// stdout into a reader that has gone: the run is not killed half-way (SIGPIPE), it ends as a
// run whose console output could not be written, its scratch directory removed.
TEST_F(HostileRun, AClosedStdoutEndsWith73AndNothingLeftBehind) {
  std::filesystem::create_directory(dir_.path() / "tmp");
  std::filesystem::create_directory(dir_.path() / "elsewhere");
  const std::string command = "cd '" + (dir_.path() / "elsewhere").string() + "' && { sleep 0.2; TMPDIR=../tmp '" +
                              kBinary + "' --headless --script ../show.script whim 2> ../stderr.txt; " +
                              "echo $? > ../code.txt; } | true";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadText(dir_.path() / "code.txt"), "73\n");
  EXPECT_EQ(ReadText(dir_.path() / "stderr.txt"), "xmas93: cannot write the console output to stdout: Broken pipe\n");
  EXPECT_EQ(testing_support::SortedEntries(dir_.path() / "tmp"), std::vector<std::string>{});
}

// The video's temporary files live in a directory of the run's own: a user's files named as
// they once were beside the output stay as they are, and no temporary file is left anywhere.
TEST_F(HostileRun, AVideosTemporaryFilesTouchNothingBesideTheOutput) {
  if (std::system("command -v ffmpeg > /dev/null") != 0) GTEST_SKIP() << "needs ffmpeg (make test installs it)";
  std::filesystem::create_directory(dir_.path() / "tmp");
  std::ofstream(dir_.path() / "short.script") << "0.5 type p\n1 type 8000\\n\n2 quit\n";
  const auto mine = testing_support::Bytes("a file of the user's");
  for (const char* name : {"out.mkv.audio-part.wav", "out.mkv.video-part.mkv"}) dir_.Write(name, mine);
  const auto r = Run("--script short.script --video out.mkv", "TMPDIR=tmp");
  EXPECT_EQ(r.code, 255) << r.err;
  for (const char* name : {"out.mkv.audio-part.wav", "out.mkv.video-part.mkv"}) EXPECT_EQ(dir_.Read(name), mine);
  EXPECT_GT(dir_.Read("out.mkv").size(), 1000u);
  EXPECT_EQ(testing_support::SortedEntries(dir_.path() / "tmp"), std::vector<std::string>{});
}

// The show's report of a failed file call names no file: a line on stderr says which and why.
TEST_F(HostileRun, AFileTheShowCannotUseIsNamedWithTheReasonBesideTheShowsReport) {
  const auto data = dir_.path() / "data";
  std::ofstream(dir_.path() / "music.script") << "0.5 type h\n1 type 22050\\n\n";  // a device that plays it
  const struct {
    const char* what;
    std::function<void()> prepare;
    int code;
    const char* report;  // the show's own, on stdout
    std::string says;
    bool asAnotherUser = false;  // root may write into a read-only directory
    const char* options = "whim";
  } kCases[] = {
      {"a link that names nothing as the module",
       [&] { std::filesystem::remove(data / "DATA3"), std::filesystem::create_symlink("old/DATA3", data / "DATA3"); },
       1, "Error in music file!", "could not open \"DATA3\" in DIR: it is a symbolic link to \"old/DATA3\"", false,
       "--script music.script"},
      {"a link that names nothing as a picture",
       [&] { std::filesystem::remove(data / "Zeviz1.dat"), std::filesystem::create_symlink("x", data / "Zeviz1.dat"); },
       2, "Runtime error 002", "could not open \"Zeviz1.dat\" in DIR: it is a symbolic link to \"x\", which does not exist"},
      {"a link at a temporary name", [&] { std::filesystem::create_symlink("/etc/hostname", data / "Picture.Dat"); },
       5, "Runtime error 005",
       "could not replace \"Picture.Dat\" in DIR: it is a symbolic link, which the show never writes through"},
      {"a directory the show may not write to",
       [&] { std::filesystem::permissions(data, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove); },
       5, "Runtime error 005", "could not create \"Picture.Dat\" in DIR: Permission denied (the show writes its temporary",
       true},
  };
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups" : "";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::permissions(data, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove_all(data);
    std::filesystem::copy(kData, data);
    c.prepare();
    const auto r = Run(c.options, c.asAnotherUser ? asUser : "");
    EXPECT_EQ(r.code, c.code);
    std::string says = c.says;
    says.replace(says.find("DIR"), 3, std::filesystem::canonical(data).string());
    EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("xmas93: the show " + says), std::string::npos) << r.err;
  }
  std::filesystem::permissions(data, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

}  // namespace
