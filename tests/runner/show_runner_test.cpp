// The edges of every run: how the show's ending becomes the exit code, the trace that cannot
// be written, and the plan of a scripted run.
#include <gtest/gtest.h>

#include <stdexcept>

#include "display/display.h"
#include "target/runner/live_host.h"
#include "target/runner/options.h"
#include "target/runner/scripted_run.h"
#include "target/runner/show_runner.h"

namespace {

// RunShow takes in whatever the show throws and hands the ending to Finish, which turns it into
// the exit code. An exception that got past RunShow would fail the case.
TEST(ShowRunner, HowTheShowEndsGivesTheExitCode) {
  const struct {
    const char* what;
    void (*show)();
    int code;
  } kCases[] = {
      {"returning", [] { WaitRetrace(); }, 0},
      {"EndProgram", [] { EndProgram(7); }, 7},
      {"anything else thrown", [] { throw std::runtime_error("boom"); }, target::kExitInternal},
      {"a restart where none can be made", [] { throw target::ShowRestart{}; }, target::kExitInternal},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new host and runner for each case keep one ending from colouring the next.
    target::ScriptedHost host;
    target::ShowRunner runner({}, host);
    ASSERT_TRUE(runner.PowerOn());
    EXPECT_EQ(runner.Finish(runner.RunShow(c.show)), c.code);
  }
}

TEST(ShowRunner, ATraceThatCannotBeWrittenWholeEndsACleanRunWith73) {
  target::ScriptedHost host;
  // The path cannot be opened, so the failure already shows at PowerOn, before any show code runs.
  target::ShowRunner unwritable({}, host, "/nonexistent-dir/trace.txt");
  EXPECT_FALSE(unwritable.PowerOn());
  // /dev/full opens normally but refuses written data for lack of space, so PowerOn succeeds and
  // the loss comes out only at the end of the run.
  target::ShowRunner full({}, host, "/dev/full");
  ASSERT_TRUE(full.PowerOn());
  EXPECT_EQ(full.Finish(full.RunShow([] { SetTextMode(); })), target::kExitCannotWrite);
  // The same runner is powered on again for a second run. The trace fails once more, but it
  // replaces only an exit code of 0, so 5 is kept.
  ASSERT_TRUE(full.PowerOn());
  EXPECT_EQ(full.Finish(full.RunShow([] { EndProgram(5); })), 5);  // the show's own code stays
}

TEST(RunPlan, ShotsComeInTimeOrderThoseOfOneMomentAsAsked) {
  std::string error;
  // The second list is in nanoseconds, so o2.png falls at 2 s together with the script's s2.png.
  // On such a tie the listed shot comes before the script's, and o0.png at time 0 leads them all.
  const auto plan = target::PlanRun("1 shot s1.png\n2 shot s2.png\n", {{2'000'000'000, "o2.png"}, {0, "o0.png"}}, error);
  ASSERT_TRUE(plan) << error;
  std::vector<std::string> order;
  for (const auto& shot : plan->shots) order.push_back(shot.path);
  EXPECT_EQ(order, (std::vector<std::string>{"o0.png", "s1.png", "o2.png", "s2.png"}));
  // A script that does not parse gives no plan, and the parser's message with its line number is
  // passed on.
  EXPECT_FALSE(target::PlanRun("1 jump\n", {}, error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

}  // namespace
