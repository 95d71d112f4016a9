// The console on the whole show: its chapters are the scenes' own file reads, its step follows
// the main scene's bar frame, the entries it marks are the ones the main scene drives, and
// `--overlay` draws into the shot only where its panels are.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "control/entry.h"
#include "data/data_files.h"
#include "scenes/main_scene.h"
#include "show/data_set.h"
#include "support/test_machine.h"
#include "target/machine/scanout.h"
#include "target/runner/console/console_overlay.h"
#include "target/runner/script.h"
#include "target/services/kit/kit.h"
#include "support/png_file.h"

using testing_support::TestMachine;

namespace {

std::string ExampleScript() { return show_tests::ReadText(std::string(XMAS93_SOURCE_DIR) + "/examples/show.txt"); }

TEST(ConsoleOnTheShow, ChaptersStepsAndMarksComeFromTheShowsOwnCalls) {
  TestMachine t;
  ASSERT_TRUE(show_tests::MakeDataSet(t.dir().path()));
  std::string error;
  auto script = target::ParseScript(ExampleScript(), error);
  ASSERT_TRUE(script) << error;
  t.input() = std::move(script->input);
  t.machine().kit().WatchMusic(true);
  t.machine().kit().PullByEmulatedTime([](const std::int16_t*, std::size_t) {});

  // Over the main scene's frame loop: the step less the bar frame stays the same (modulo the
  // wave's 157 frames), and every frame marks only the bars' and the flake layers' entries.
  std::set<int> offsets;
  int loopFrames = 0, marksOutside = 0, fewestInside = 256, musicRows = 0;
  std::set<int> rowsSeen;
  t.host().onRetrace = [&](target::Machine& m) {
    target::Frame f;
    target::TakeFrame(m, f);
    const target::ConsoleView v = target::ReadConsoleView(m, f, false);
    EXPECT_EQ(v.nowNs, m.nowNs());
    EXPECT_EQ(v.frame, m.retraceIndex());
    if (v.music.playing) {
      ++musicRows;
      rowsSeen.insert(v.music.row);
      EXPECT_LT(v.music.order, v.music.songLength);
    }
    // The loop runs until the ESC tapped at 60 s.
    if (v.chapter.label != "Cop.Dat" || v.steps.retraceWaits < 2 || v.nowNs >= 60 * target::kNanosecondsPerSecond)
      return;
    ++loopFrames;
    offsets.insert(static_cast<int>((v.steps.retraceWaits + 157 - static_cast<std::uint64_t>(BarFrame + 157) % 157) % 157));
    int inside = 0;
    for (int e = 0; e < 256; ++e) {
      if (!v.dacWritten.test(static_cast<std::size_t>(e))) continue;
      ((e >= 21 && e <= 23) || (e >= 50 && e <= 164) ? inside : marksOutside)++;
    }
    fewestInside = std::min(fewestInside, inside);
  };
  EXPECT_EQ(t.Run([] { ProgramEntry(); }), 0);

  // Every chapter after power-on is a data file of the set, in the order the show reads them,
  // or a mode change; the main scene's is among them.
  const auto& chapters = t.machine().progress().chapters();
  ASSERT_GE(chapters.size(), 4u);
  EXPECT_EQ(chapters.front().label, "power on");
  std::size_t nextFile = 0;
  for (std::size_t i = 1; i < chapters.size(); ++i) {
    const std::string& label = chapters[i].label;
    if (label == "text mode" || label == "mode 13h") continue;
    const auto at = std::find(kDataSetFiles.begin() + static_cast<long>(nextFile), kDataSetFiles.end(), label);
    ASSERT_NE(at, kDataSetFiles.end()) << label << " out of order or not a data file";
    nextFile = static_cast<std::size_t>(at - kDataSetFiles.begin()) + 1;
    EXPECT_GT(chapters[i].startNs, chapters[i - 1].startNs);
  }
  EXPECT_EQ(chapters.back().label, "text mode");

  EXPECT_GT(loopFrames, 500);  // ESC at 60 s, the loop from about 45 s
  EXPECT_EQ(offsets.size(), 1u);
  EXPECT_GE(fewestInside, 15);  // at least one bar's entries in every frame
  EXPECT_EQ(marksOutside, 0);
  EXPECT_GT(musicRows, 1000);
  EXPECT_EQ(rowsSeen.size(), 64u);
}

// Without --overlay a shot is the display alone; with it, the same picture outside the panels.
TEST(ConsoleOnTheShow, OverlayShotsDifferFromPlainOnesOnlyInsideThePanels) {
  testing_support::TempDir dir;
  ASSERT_TRUE(show_tests::MakeDataSet(dir.path() / "data"));
  const std::string program = std::string(XMAS93_BINARY_DIR) + "/xmas93";
  const std::string common = "'" + program + "' --headless --dir data --script '" + XMAS93_SOURCE_DIR +
                             "/examples/show.txt'";
  ASSERT_EQ(testing_support::RunInDirectory(dir.path(), common + " --shot 50:plain.png").code, 0);
  ASSERT_EQ(testing_support::RunInDirectory(dir.path(), common + " --overlay --shot 50:console.png").code, 0);
  const auto plain = testing_support::ReadPng((dir.path() / "plain.png").string());
  const auto console = testing_support::ReadPng((dir.path() / "console.png").string());
  ASSERT_TRUE(plain && console);
  ASSERT_EQ(plain->width, console->width);
  ASSERT_EQ(plain->height, console->height);

  const target::ConsoleLayout l = target::LayoutConsole(plain->width, plain->height, target::ConsoleView{});
  auto inside = [](const target::Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
  };
  long changedInside = 0;
  for (int y = 0; y < plain->height; ++y)
    for (int x = 0; x < plain->width; ++x) {
      const bool panel = inside(l.status, x, y) || inside(l.palette, x, y) || inside(l.music, x, y) ||
                         inside(l.timeline, x, y);
      const bool same = plain->At(x, y) == console->At(x, y);
      if (!panel) {
        ASSERT_TRUE(same) << x << "," << y;
      } else if (!same) {
        ++changedInside;
      }
    }
  // Most of the panels' 300,000 pixels: the grounds darken the picture beneath.
  EXPECT_GT(changedInside, 50'000);
}

}  // namespace
