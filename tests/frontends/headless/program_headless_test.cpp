// The whole program, headless, through the real binary: exit codes, console on stdout, the
// error report on stderr, and the greeting's frames before and after its fade.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/test_machine.h"
#include "support/png_file.h"

using testing_support::TempDir;
using testing_support::ReadText;

namespace {

const std::string kBinary = std::string(XMAS93_BINARY_DIR) + "/xmas93";
const std::string kData = std::string(XMAS93_BINARY_DIR) + "/data";

using RunResult = testing_support::CommandResult;

// Runs build/xmas93 in `dir` with a script and further options, on a copy of the data set in
// dir/data: the show writes its temporary files there, so runs in parallel must not share it.
RunResult RunXmas93(const TempDir& dir, const std::string& script, const std::string& options = "") {
  std::ofstream(dir.path() / "input.script") << script;
  const auto data = dir.path() / "data";
  if (!std::filesystem::exists(data)) std::filesystem::copy(kData, data);
  return testing_support::RunInDirectory(
      dir.path(), "'" + kBinary + "' --headless --dir '" + data.string() + "' --script input.script " + options);
}

// Taps ESC every second: the scenes that wait for ESC or any key move on.
std::string ThroughTheShow(const std::string& dialog) {
  std::string s = dialog;
  for (int second = 3; second <= 400; ++second) s += std::to_string(second) + " tap Esc\n";
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class WholeProgram : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kBinary) || !std::filesystem::exists(kData + "/DATA1"))
      GTEST_FAIL() << "build/xmas93 and its data set have to be built first";
  }
};

TEST_F(WholeProgram, DialogShowAndGreetingEndWithZeroAndTheGreetingOnStdout) {
  TempDir dir;
  const auto r = RunXmas93(dir, ThroughTheShow("0.5 type p\n1.0 type 8000\\n\n"));
  EXPECT_EQ(r.code, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "a.    PC Speaker           ");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
            (std::vector<std::string>{"", "OLVI wishes you merry, merry, merry, merry, merry x-mas...",
                                      "And sooooooooooooo happy new year 1994...",
                                      "Remember to watch out for our future products...",
                                      "Type OLVI.NFO for information and CONTACT.US! for contacting info!", ""}));
  EXPECT_TRUE(r.err.empty()) << r.err;
  // The temporary files are gone again.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "Picture.Dat"));
}

struct EndCase {
  const char* what;
  std::string script;
  int code;
  const char* lastStdoutLine;
  const char* stderrHas;
};

TEST_F(WholeProgram, ErrorsBreaksAndAnExhaustedScriptEndWithTheirCodes) {
  const EndCase cases[] = {
      {"a bad rate", "0.5 type p\n1 type 22.05\\n\n", 106, "Runtime error 106 at 0000:0000.",
       "Runtime error 106 at 0000:0000."},
      {"a unit behind the rate", "0.5 type h\n1 type 22000Hz\\n\n", 106, "Runtime error 106 at 0000:0000.", "106"},
      {"a break at the prompt", "0.5 type p\n1 break\n", 255, " Enter mixing speed (6000Hz-22000Hz) : ^C", ""},
      {"a break at the menu", "0.5 break\n", 255, "Select an output device : ^C", ""},
      {"closing the window", "0.5 type p\n1 quit\n", 255, "", ""},
      {"no more input at the menu", "", 124, "Select an output device : ", "script"},
      {"no more input at the prompt", "0.5 type p\n1 type 80", 124, " Enter mixing speed (6000Hz-22000Hz) : 80", "script"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto r = RunXmas93(dir, c.script);
    EXPECT_EQ(r.code, c.code);
    const auto lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    if (*c.lastStdoutLine) {
      EXPECT_EQ(lines.back(), c.lastStdoutLine);
    }
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    if (c.code == 124) {
      EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    }
  }
}

// The secret part: the dialog, its warning's key, and the key that ends its colour cycling.
const std::string kSecretPart = "0.5 type p\n1 type 8000\\n\n3 tap a\n45 tap a\n";

struct FileCase {
  const char* what;
  std::string script, options;
  int code;
  const char* stderrHas;
};

TEST_F(WholeProgram, AnInputThatCannotBeReadOrAnOutputThatCannotBeWrittenEndsTheRunWithItsCode) {
  const FileCase cases[] = {
      {"the trace to a full disk", kSecretPart, "--trace /dev/full whim", 73, "cannot write the trace /dev/full"},
      {"a directory as the script", "", "--script .", 66, "cannot read the script ."},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto r = RunXmas93(dir, c.script, c.options);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
  }
}

TEST_F(WholeProgram, MalformedScriptIsRefusedBeforeAnythingRuns) {
  TempDir dir;
  const auto r = RunXmas93(dir, "0.5 type p\n1 tap NoSuchKey\n");
  EXPECT_EQ(r.code, 64);
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

// Which frame a shot gets is the show runner's (tests/runner/last_frame_test.cpp); here, that
// the program writes a shot at or after the end as it writes one before, and ends with the
// break's code.
TEST_F(WholeProgram, AShotAfterTheEndOfTheRunIsWrittenAsOneBeforeIt) {
  TempDir dir;
  const auto r = RunXmas93(dir, "0.5 break\n", "--shot 0.2:early.png --shot 500:late.png");
  EXPECT_EQ(r.code, 255);
  const auto early = testing_support::ReadPng((dir.path() / "early.png").string());
  const auto late = testing_support::ReadPng((dir.path() / "late.png").string());
  ASSERT_TRUE(early && late);
  EXPECT_EQ(late->width, 1600);
  EXPECT_EQ(late->height, 1200);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(WholeProgram, ADirectoryThatIsNotThereIsRefusedBeforeAnythingRuns) {
  TempDir dir;
  const auto r = RunXmas93(dir, "0.5 type p\n", "--dir no-such-folder");
  EXPECT_EQ(r.code, 66);
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("no-such-folder"), std::string::npos) << r.err;
}

TEST_F(WholeProgram, SameScriptGivesTheSameRunAndTheTimeOfDayChangesTheRandomness) {
  const std::string script = ThroughTheShow("0.5 type p\n1.0 type 8000\\n\n");
  TempDir a, b, c;
  ASSERT_EQ(RunXmas93(a, script, "--trace run.trace").code, 0);
  ASSERT_EQ(RunXmas93(b, script, "--trace run.trace").code, 0);
  ASSERT_EQ(RunXmas93(c, script, "--trace run.trace --time-of-day 07:30:00").code, 0);
  const std::string first = ReadText(a.path() / "run.trace");
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, ReadText(b.path() / "run.trace"));
  EXPECT_NE(first, ReadText(c.path() / "run.trace"));
}

// The emulated microseconds of the first trace line at or after `from` that starts with `call`.
std::optional<long long> TimeOf(const std::vector<std::string>& trace, const std::string& call, std::size_t& from) {
  for (; from < trace.size(); ++from) {
    const auto space = trace[from].find(' ');
    if (trace[from].compare(space + 1, call.size(), call) == 0) return std::stoll(trace[from].substr(0, space));
  }
  return std::nullopt;
}

TEST_F(WholeProgram, GreetingIsBlackBeforeItsFadeAndGrey45AfterIt) {
  const std::string script = ThroughTheShow("0.5 type a\n1.0 type 22050\\n\n");
  TempDir dir;
  ASSERT_EQ(RunXmas93(dir, script, "--trace run.trace").code, 0);
  const auto trace = Lines(ReadText(dir.path() / "run.trace"));
  std::size_t at = 0;
  ASSERT_TRUE(TimeOf(trace, "ConsoleWriteLine \"OLVI wishes", at));
  // Before the first step that lights entry 7, and during the music fade that follows.
  const auto fadeStarts = TimeOf(trace, "SetColor 7 1 1 1", at);
  const auto musicStops = TimeOf(trace, "MusicStop", at);
  ASSERT_TRUE(fadeStarts && musicStops);
  char shots[256];
  std::snprintf(shots, sizeof shots, "--shot %.6f:before.png --shot %.6f:after.png", *fadeStarts / 1e6,
                (*musicStops - 100000) / 1e6);
  ASSERT_EQ(RunXmas93(dir, script, shots).code, 0);

  const auto before = testing_support::ReadPng((dir.path() / "before.png").string());
  const auto after = testing_support::ReadPng((dir.path() / "after.png").string());
  ASSERT_TRUE(before && after);
  ASSERT_EQ(before->width, 1600);
  ASSERT_EQ(before->height, 1200);
  for (int y = 0; y < before->height; ++y)
    for (int x = 0; x < before->width; ++x) ASSERT_EQ(before->At(x, y), (std::array<int, 3>{0, 0, 0})) << x << "," << y;
  // Text rows 2 to 5 (rows 1 to 4 counted from 0) hold grey-45 glyphs; row 1 and row 6 stay black.
  const auto rowHasGrey = [&](int textRow) {
    const int top = textRow * 1200 / 25, bottom = (textRow + 1) * 1200 / 25;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 1600; ++x)
        if (after->At(x, y) == std::array<int, 3>{182, 182, 182}) return true;
    return false;
  };
  EXPECT_FALSE(rowHasGrey(0));
  for (int row = 1; row <= 4; ++row) EXPECT_TRUE(rowHasGrey(row)) << "text row " << row;
  EXPECT_FALSE(rowHasGrey(5));
  for (int y = 0; y < 1200; y += 7)
    for (int x = 0; x < 1600; x += 3) {
      const auto p = after->At(x, y);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] <= 182) << x << "," << y;  // only black to grey 45
    }
}

}  // namespace
