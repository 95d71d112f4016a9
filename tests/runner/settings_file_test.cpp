// The window's settings file: read under the command line, refused line by line, written back
// with the other lines kept.
#include "target/runner/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Each test gets a directory of its own, named by process and test, so tests running side by side
// cannot meet in one file. SetUp leaves the settings file and its parent directory unmade, so a
// test that never calls Write starts with neither.
class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("xmas93-settings-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process number can come round again, so whatever an earlier run left under this name is
    // cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "xmas93" / "xmas93.conf";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& text) {
    fs::create_directories(path_.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next Load. Opening it also empties the file, so each Write replaces the one before.
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    // Binary mode and stream iterators keep every space and line end, which the write-back tests
    // compare exactly.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Runs the file and the arguments through OptionsWithSettings. An empty result means refusal,
  // and the exit code and message are copied out only for callers that pass somewhere to put them.
  std::optional<target::Options> Load(const std::vector<std::string>& args, int* exitCode = nullptr,
                                      std::string* error = nullptr) {
    std::string e;
    int code = 0;
    auto o = target::OptionsWithSettings(args, path_, e, code);
    if (exitCode) *exitCode = code;
    if (error) *error = e;
    return o;
  }

  fs::path dir_, path_;
};

// The lookup is passed in as a function, so the cases can set or unset variables without touching
// the process's real environment. With neither variable there is no path at all, which differs
// from a path to a file that is missing.
TEST_F(SettingsFile, WhereItIs) {
  const struct {
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: nowhere
  } cases[] = {{"/x/cfg", "/home/u", "/x/cfg/xmas93/xmas93.conf"},
               {nullptr, "/home/u", "/home/u/.config/xmas93/xmas93.conf"},
               {"", "/home/u", "/home/u/.config/xmas93/xmas93.conf"},
               {"relative", "/home/u", "/home/u/.config/xmas93/xmas93.conf"},  // only an absolute path counts
               {nullptr, nullptr, nullptr}};
  for (const auto& c : cases) {
    const auto path = target::SettingsPath([&](const char* name) -> const char* {
      // Any other name reads as unset, so the path can depend on these two variables alone.
      return std::string_view(name) == "XDG_CONFIG_HOME" ? c.xdg : std::string_view(name) == "HOME" ? c.home : nullptr;
    });
    if (c.expected) EXPECT_EQ(path, fs::path(c.expected));
    else EXPECT_FALSE(path);
  }
}

TEST_F(SettingsFile, SetsTheWindowAndTheCommandLineOverridesIt) {
  // The lines vary in form on purpose: spaces around the name and the equals sign, a carriage
  // return before the line end, and a space inside a value. The first two must be dropped, the
  // last kept.
  Write("# my window\n\n  scale = 2\nfullscreen=yes\nvolume=80\nscaling=sharp\nmute=no\r\naudio-device=USB Audio\n");
  const auto o = Load({"--volume", "30", "whim"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->scale, 2);
  EXPECT_TRUE(o->fullscreen);
  EXPECT_EQ(o->volume, 30);  // the command line's
  EXPECT_EQ(o->scaling, target::Scaling::kSharp);
  EXPECT_FALSE(o->muted);
  EXPECT_EQ(o->audioDevice, "USB Audio");
  // A word that is no option goes on to the show as its parameter.
  EXPECT_EQ(o->machine.parameters, std::vector<std::string>{"whim"});
  // A missing file is no error, unlike one that exists and cannot be read.
  fs::remove(path_);
  const auto none = Load({});  // no file: the defaults
  ASSERT_TRUE(none);
  // The default of 0 lies outside the 1 to 8 that a scale line may give, so it cannot be mistaken
  // for a chosen scale.
  EXPECT_EQ(none->scale, 0);
  EXPECT_EQ(none->volume, 100);
}

// A single bad line refuses the whole load, even after a good one such as scale=2. Options known
// to the command line but not meant for the window, such as dir, get a message of their own, apart
// from unknown names.
TEST_F(SettingsFile, ABadLineIsRefusedNamingTheFileAndTheLine) {
  const struct {
    const char* text;
    const char* why;  // what the message says after "FILE:LINE: "
    int line;
  } cases[] = {
      {"scale=2\nscale=9\n", "bad value for scale: '9' (1 to 8)", 2},
      {"# a comment\nfullscreen=maybe\n", "bad value for fullscreen: 'maybe' (yes or no)", 2},
      {"volume 80\n", "not a setting (name=value): 'volume 80'", 1},
      {"\n\nbrightness=3\n", "unknown setting 'brightness'", 3},
      {"lpt=2\n", "lpt is not a window setting", 1},
      {"dir=/tmp\n", "dir is not a window setting", 1},
  };
  for (const auto& c : cases) {
    Write(c.text);
    int code = 0;
    std::string error;
    EXPECT_FALSE(Load({}, &code, &error)) << c.text;
    EXPECT_EQ(code, target::kExitUsage);
    // The prefix is path, line, colon, space. The brightness case expects 3 because its two blank
    // lines are counted.
    const std::string where = path_.string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  fs::remove(path_);
  // A directory at the file's path exists but holds no text, so the load fails with the no-input
  // code instead of falling back to the defaults.
  fs::create_directories(path_);  // there, but no file to read
  int code = 0;
  EXPECT_FALSE(Load({}, &code));
  EXPECT_EQ(code, target::kExitNoInput);
}

TEST_F(SettingsFile, WriteBackReplacesItsLinesAndKeepsEveryOther) {
  Write("# volume and scale\nscale=3\n  volume = 40   \n\n# end\n");
  std::string error;
  // The volume line is replaced where it stands and loses its odd spacing. The comment that
  // mentions volume is not taken for a setting, and mute, which has no line yet, goes at the end.
  ASSERT_TRUE(target::WriteSettings(path_, {{"volume", "70"}, {"mute", "yes"}}, error)) << error;
  EXPECT_EQ(Read(), "# volume and scale\nscale=3\nvolume=70\n\n# end\nmute=yes\n");
  // Now mute has a line, so it must be changed in place and not appended a second time.
  ASSERT_TRUE(target::WriteSettings(path_, {{"mute", "no"}}, error)) << error;
  EXPECT_EQ(Read(), "# volume and scale\nscale=3\nvolume=70\n\n# end\nmute=no\n");
  // What it wrote reads back.
  const auto o = Load({});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->volume, 70);
  EXPECT_EQ(o->scale, 3);
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path_.parent_path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsFile, WriteBackMakesTheFileAndItsDirectory) {
  std::string error;
  // Neither the file nor its directory exists yet, so the write has to make both.
  ASSERT_TRUE(target::WriteSettings(path_, {{"volume", "90"}}, error)) << error;
  EXPECT_EQ(Read(), "volume=90\n");
  fs::remove_all(path_.parent_path());
  // A plain file now holds the directory's name, so the directory cannot be made and the write
  // must fail with a message naming the settings path. The real directory has to go first, or this
  // file could not be created.
  std::ofstream(path_.parent_path()) << "a file where the directory should be";
  EXPECT_FALSE(target::WriteSettings(path_, {{"volume", "90"}}, error));
  EXPECT_NE(error.find(path_.string()), std::string::npos) << error;
}

}  // namespace
