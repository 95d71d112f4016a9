// `make run` as a viewer meets it: the program's own exit codes pass through make, except the
// 255 of a closed window (a viewer's normal way out), which make must not call an error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "support/test_machine.h"

namespace {

struct MakeRunCase {
  const char* script;  // the headless run's input, ending it with the code below
  int programCode;
  int makeStatus;
  bool makeReportsError;
};

TEST(MakeRun, ClosingTheWindowEndsQuietlyAndOtherFailuresAreReported) {
  if (std::system("command -v make > /dev/null") != 0) GTEST_SKIP() << "needs make";
  const MakeRunCase cases[] = {
      {"0.5 quit\n", 255, 0, false},      // as closing the window
      {"0.5 break\n", 255, 0, false},     // Ctrl-Break
      {"0.5 type h\n", 124, 2, true},     // the script ran out at the mixing-rate prompt
  };
  for (const MakeRunCase& c : cases) {
    SCOPED_TRACE(c.script);
    testing_support::TempDir dir;
    dir.Write("input.txt", std::vector<std::uint8_t>(c.script, c.script + std::char_traits<char>::length(c.script)));
    std::filesystem::copy(std::string(XMAS93_BINARY_DIR) + "/data", dir.path() / "data");
    // -o: the build is the test's own and already made; only the run is under test. The data
    // set is a copy, as a run past the menu writes its temporary files into it.
    const std::string command = "make -s -C '" XMAS93_SOURCE_DIR "' -o program -o deps run BUILD='" XMAS93_BINARY_DIR
                                "' ARGS=\"--headless --dir '" + (dir.path() / "data").string() + "' --script '" +
                                (dir.path() / "input.txt").string() + "'\" > '" + (dir.path() / "make.txt").string() +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.makeStatus);
    std::ifstream in(dir.path() / "make.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("Error " + std::to_string(c.programCode)) != std::string::npos, c.makeReportsError)
        << text.str();
  }
}

}  // namespace
