// The trace file: one line per call, "<emulated us> <Name> <arg>... [-> <result>]", runs of
// identical calls folded into their first line with " x<count>".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/services/trace.h"

using testing_support::TempDir;
using testing_support::TestMachine;
using testing_support::ReadText;

namespace {

TEST(TraceFile, LinesCarryEmulatedMicrosecondsAndFoldIdenticalRuns) {
  TempDir out;
  const auto path = out.path() / "run.trace";
  {
    // The inner scope ends the machine before the file is read back.
    TestMachine t;
    ASSERT_TRUE(t.machine().trace().OpenFile(path.string()));
    SetColor(7, 45, 45, 45);
    // Three equal calls in a row become one line stamped with the first call's time, 4. The next
    // call comes 3 x 10,000 us later, at 30004. It repeats the first SetColor but gets its own
    // line, because only neighbouring calls fold.
    for (int i = 0; i < 3; ++i) WaitMilliseconds(10);
    SetColor(7, 45, 45, 45);
    SetColor(7, 46, 45, 45);
    ConsoleWriteLine("say \"hi\"\\");
    t.machine().trace().Flush();
  }
  EXPECT_EQ(ReadText(path),
            "0 SetColor 7 45 45 45\n"
            "4 WaitMilliseconds 10 x3\n"
            "30004 SetColor 7 45 45 45\n"
            "30008 SetColor 7 46 45 45\n"
            "30012 ConsoleWriteLine \"say \\\"hi\\\"\\\\\"\n");
}

TEST(TraceFile, CloseSaysWhetherEveryLineWasWritten) {
  TempDir out;
  struct Case {
    std::string path;
    bool written;
  };
  // On Linux /dev/full opens normally but refuses every write with a no-space error, so the
  // failure shows only once lines are written out.
  const Case cases[] = {{(out.path() / "run.trace").string(), true}, {"/dev/full", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TestMachine t;
    ASSERT_TRUE(t.machine().trace().OpenFile(c.path));
    // The changing red value keeps neighbouring calls different, so a thousand lines are written
    // instead of one folded line.
    for (int i = 0; i < 1000; ++i) SetColor(7, i & 63, 0, 0);
    EXPECT_EQ(t.machine().trace().Close(), c.written);
    EXPECT_TRUE(t.machine().trace().Close());  // nothing left open
  }
  EXPECT_EQ(ReadText(out.path() / "run.trace").substr(0, 17), "0 SetColor 7 0 0 ");
}

TEST(TraceFile, CallsWithDifferentResultsAreNotFolded) {
  TestMachine t;
  t.Tap(0.001, "a");
  t.Tap(1.0, "b");  // keeps the run going while the keyboard is polled
  KeyWaiting();
  KeyWaiting();
  // Moves past the first tap at 1 ms but stays short of the second at 1 s, so the polls change
  // from 0 to 1.
  t.machine().AdvanceTo(testing_support::Seconds(0.01));
  KeyWaiting();
  KeyWaiting();
  EXPECT_EQ(t.TraceCalls(), (std::vector<std::string>{"KeyWaiting -> 0 x2", "KeyWaiting -> 1 x2"}));
}

// Escapes use two uppercase hex digits, and empty text still gets its pair of quotes.
TEST(TraceQuote, ControlBytesAreWrittenAsHexEscapes) {
  EXPECT_EQ(target::TraceQuote("a\r\n\x1b"), "\"a\\x0D\\x0A\\x1B\"");
  EXPECT_EQ(target::TraceQuote(""), "\"\"");
}

}  // namespace
