// The last screen and the shots of a scripted run: when the show ends, however it ends, what
// it left on the screen is taken once more, so a shot at or after the end shows it; shots
// before the end keep the frame of the retrace before them, and a shot already framed keeps
// no run alive. Driven on the show runner itself, with the frames the shots are handed.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/entry.h"
#include "display/display.h"
#include "show/data_set.h"
#include "support/test_machine.h"
#include "target/machine/keyboard.h"
#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/runner/scripted_run.h"

using testing_support::Seconds;
using testing_support::TempDir;

namespace {

// A scripted run with the frames its shots were handed, by path, in the order saved.
struct ShotRun {
  explicit ShotRun(target::RunPlan plan, target::MachineConfig config = {})
      : run(std::move(config), std::move(plan), [this](const target::Shot& shot, const target::Frame& frame) {
          saved.push_back(shot.path);
          frames[shot.path] = frame;
        }) {
    run.host().mirrorConsole = false;  // the show's lines stay off the test's output
  }
  // The run's exit code, with what it wrote to stderr in `err`.
  int Run(const std::function<void()>& show) {
    testing::internal::CaptureStderr();
    int code = -1;
    if (run.PowerOn()) code = run.Finish(run.RunShow(show));
    err = testing::internal::GetCapturedStderr();
    return code;
  }
  target::ScriptedRun run;
  std::vector<std::string> saved;
  std::map<std::string, target::Frame> frames;
  std::string err;
};

target::RunPlan Shots(std::vector<target::Shot> shots) {
  std::string error;
  auto plan = target::PlanRun("", std::move(shots), error);
  EXPECT_TRUE(plan) << error;
  return plan ? std::move(*plan) : target::RunPlan{};
}

// What a text row of the frame reads, trailing blanks dropped.
std::string TextRow(const target::Frame& frame, int row) {
  std::string text;
  for (int column = 0; column < target::kTextColumns; ++column)
    text += static_cast<char>(frame.text[row * target::kTextColumns + column] & 0xFF);
  return text.substr(0, text.find_last_not_of(" \0", std::string::npos, 2) + 1);
}

struct Ending {
  const char* what;
  int code;
  void (*end)();  // called after the show's last words; may return
  target::Nanoseconds writesNs = 0;  // what the ending writes itself costs
};

const Ending kEndings[] = {
    {"returning", 0, [] {}},
    {"EndProgram", 7, [] { EndProgram(7); }},
    {"a runtime error", 2, [] { FatalErrorReport(2, 0); },
     33 * target::kConsoleCharNs},  // "Runtime error 002 at 0000:0000." and CR LF
    {"a break", 255,
     [] {
       target::CurrentMachine().keyboard().RequestBreak(target::scan::kBreak, {0, 0});
       ConsoleWrite("!");
     }},
    {"an internal error", target::kExitInternal, [] { throw std::runtime_error("boom"); }},
};

TEST(LastFrame, ShotsAtOrAfterTheEndShowWhatTheShowWroteAfterItsLastRetrace) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.what);
    target::Nanoseconds retraceAt = 0, endAt = 0;
    auto show = [&] {
      SetTextMode();
      WaitRetrace();
      retraceAt = target::CurrentMachine().nowNs();
      ConsoleWrite("The end");  // 140 us: long before the next retrace
      endAt = target::CurrentMachine().nowNs() + ending.writesNs;
      ending.end();
    };
    ShotRun measure(Shots({}));
    ASSERT_EQ(measure.Run(show), ending.code);
    ASSERT_LT(endAt - retraceAt, 1'000'000);

    // The same run again, now that its end is known; the shots asked out of order.
    ShotRun run(Shots({{endAt + 1'000'000'000, "later"},
                       {endAt, "end"},
                       {retraceAt + 10'000, "before"},
                       {endAt - 1, "just-before"}}));
    EXPECT_EQ(run.Run(show), ending.code);
    EXPECT_EQ(run.err, measure.err);
    EXPECT_EQ(run.saved, (std::vector<std::string>{"before", "just-before", "end", "later"}));
    if (run.frames.size() != 4) continue;

    // Before the end: the blank screen of the retrace, the very frame the display took there.
    const target::Frame &before = run.frames["before"], &justBefore = run.frames["just-before"];
    const target::Frame &end = run.frames["end"], &later = run.frames["later"];
    EXPECT_EQ(TextRow(before, 0), "");
    EXPECT_TRUE(target::SameImage(justBefore, before));
    EXPECT_EQ(justBefore.index, before.index);
    // At and after the end: what the show wrote since, taken once more.
    EXPECT_EQ(TextRow(end, 0).rfind("The end", 0), 0u) << TextRow(end, 0);
    EXPECT_FALSE(target::SameImage(end, before));
    EXPECT_TRUE(target::SameImage(later, end));
    EXPECT_EQ(later.index, end.index);
  }
}

TEST(LastFrame, AShotWhoseFrameIsTakenNoLongerKeepsARunThatWaitsForAKeyAlive) {
  // The shot's frame is the retrace's; the show then blocks on a key no script brings before
  // the next one, and the run ends there as it would without the shot, not a retrace later.
  target::Nanoseconds retraceAt = 0;
  auto show = [&retraceAt] {
    SetTextMode();
    WaitRetrace();
    retraceAt = target::CurrentMachine().nowNs();
    TakeKey();
  };
  ShotRun plain(Shots({}));
  EXPECT_EQ(plain.Run(show), target::kExitScriptExhausted);
  EXPECT_NE(plain.err.find("waits for a key"), std::string::npos) << plain.err;
  ShotRun shot(Shots({{retraceAt + 1'000, "shot"}}));
  EXPECT_EQ(shot.Run(show), target::kExitScriptExhausted);
  EXPECT_EQ(shot.saved, std::vector<std::string>{"shot"});
  EXPECT_EQ(shot.run.machine().nowNs(), plain.run.machine().nowNs());
  EXPECT_EQ(shot.err, plain.err);
}

// The real show, on its data set: the shots of runs that end in the dialog and in the secret
// part, whose closing lines come some 14 ms after its switch to text mode, before the next
// retrace: they were in no frame at all but the last screen.
class LastScreenOfTheShow : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(show_tests::MakeDataSet(dir.path())); }
  target::RunPlan Plan(const std::string& script, std::vector<target::Shot> shots) {
    std::string error;
    auto plan = target::PlanRun(script, std::move(shots), error);
    EXPECT_TRUE(plan) << error;
    return plan ? std::move(*plan) : target::RunPlan{};
  }
  target::MachineConfig Config(std::vector<std::string> parameters = {}) {
    target::MachineConfig config;
    config.directory = dir.path();
    config.parameters = std::move(parameters);
    return config;
  }
  TempDir dir;
};

TEST_F(LastScreenOfTheShow, AShotAfterABreakInTheDialogShowsTheScreenTheBreakLeft) {
  ShotRun run(Plan("0.5 break\n", {{Seconds(0.2), "early"}, {Seconds(500), "late"}}), Config());
  EXPECT_EQ(run.Run([] { ProgramEntry(); }), 255);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.saved, (std::vector<std::string>{"early", "late"}));
  target::Frame last;
  target::TakeFrame(run.run.machine(), last);
  EXPECT_TRUE(target::SameImage(run.frames["late"], last));
  EXPECT_FALSE(target::SameImage(run.frames["early"], last));  // the break's ^C came after it
}

TEST_F(LastScreenOfTheShow, TheSecretPartsClosingLinesAreOnItsLastScreen) {
  ShotRun run(Plan("0.5 type p\n1 type 8000\\n\n3 tap a\n45 tap a\n", {{Seconds(1000), "end"}}), Config({"whim"}));
  ASSERT_EQ(run.Run([] { ProgramEntry(); }), 0) << run.err;
  ASSERT_EQ(run.saved, std::vector<std::string>{"end"});
  const target::Frame& end = run.frames["end"];
  ASSERT_EQ(end.mode, target::VideoMode::kText80x25);
  std::vector<std::uint32_t> argb;
  target::FrameToArgb(end, argb);
  const int width = target::NativeWidth(end), rowHeight = target::NativeHeight(end) / target::kTextRows;
  // Text rows 0 to 2 hold light-grey glyphs as far as their text reaches; row 3 is empty.
  const auto greyInRow = [&](int textRow, int fromColumn) {
    for (int y = textRow * rowHeight; y < (textRow + 1) * rowHeight; ++y)
      for (int x = fromColumn * width / target::kTextColumns; x < width; ++x)
        if ((argb[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF) == 0xAAAAAA) return true;
    return false;
  };
  EXPECT_TRUE(greyInRow(0, 40));  // beyond "  Wasn'", the first line's half
  EXPECT_TRUE(greyInRow(1, 40));
  EXPECT_TRUE(greyInRow(2, 40));
  EXPECT_FALSE(greyInRow(3, 0));
}

}  // namespace
