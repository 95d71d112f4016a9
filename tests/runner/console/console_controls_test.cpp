// The console's keys: only with Ctrl, never with Alt; each action asks the run for what it
// says (pause, speed, a seek to the right moment), and the timeline keeps what a seek back left
// ahead.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "target/runner/console/console_controls.h"

namespace {

struct RecordingRun : target::ConsoleRun {
  std::vector<std::string> calls;
  void SetPaused(bool paused) override { calls.push_back(paused ? "pause" : "go on"); }
  void SetSpeed(double factor) override { calls.push_back("speed " + std::to_string(factor)); }
  void Seek(target::Nanoseconds to) override { calls.push_back("seek " + std::to_string(to / 1'000'000) + " ms"); }
};

constexpr target::Nanoseconds kSecond = target::kNanosecondsPerSecond;

target::ConsoleView ShownAt(target::Nanoseconds now) {
  target::ConsoleView v;
  v.nowNs = now;
  v.nextRetraceNs = now + 14'268'000;
  return v;
}

TEST(ConsoleKeys, OnlyCtrlWithoutAltMakesAKeyTheConsoles) {
  std::set<std::uint16_t> usages;
  for (const auto& k : target::ConsoleKeys()) {
    EXPECT_TRUE(usages.insert(k.usage).second) << k.keys << " twice";
    EXPECT_EQ(target::ConsoleActionFor(k.usage, true, false), k.action) << k.keys;
    EXPECT_FALSE(target::ConsoleActionFor(k.usage, false, false)) << k.keys << " without Ctrl";
    EXPECT_FALSE(target::ConsoleActionFor(k.usage, true, true)) << k.keys << " with Alt";
  }
  // The front end's own Ctrl keys stay theirs: F5 screenshot, F7 recording, F8 mute; and
  // Ctrl with a letter still types the show its control character.
  for (const std::uint16_t usage : {0x3E, 0x40, 0x41, 0x04, 0x06, 0x2C})
    EXPECT_FALSE(target::ConsoleActionFor(usage, true, false)) << usage;
}

TEST(ConsoleControls, EachActionAsksTheRunForWhatItSays) {
  using A = target::ConsoleAction;
  struct Case {
    std::vector<A> actions;
    target::Nanoseconds now;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {{A::kTogglePause, A::kTogglePause}, 30 * kSecond, {"pause", "go on"}},
      // The first step pauses on the frame shown, the next ones move a retrace on.
      {{A::kStepFrame, A::kStepFrame}, 30 * kSecond, {"pause", "seek 30014 ms"}},
      {{A::kSlower, A::kSlower, A::kSlower, A::kSlower}, 0,
       {"speed 0.500000", "speed 0.250000", "speed 0.125000", "speed 1.000000"}},
      {{A::kSeekBack}, 30 * kSecond, {"seek 25000 ms"}},
      {{A::kSeekBack}, 3 * kSecond, {"seek 0 ms"}},
      {{A::kSeekForward}, 30 * kSecond, {"seek 35000 ms"}},
      {{A::kRestart}, 30 * kSecond, {"seek 0 ms"}},
      // Chapters at 10 s and 40 s: back to this chapter's start, or the one before when just
      // past it; on to the next; nothing when none is known ahead.
      {{A::kPreviousChapter}, 45 * kSecond, {"seek 40000 ms"}},
      {{A::kPreviousChapter}, 41 * kSecond, {"seek 10000 ms"}},
      {{A::kNextChapter}, 20 * kSecond, {"seek 40000 ms"}},
      {{A::kNextChapter}, 50 * kSecond, {}},
  };
  for (const Case& c : cases) {
    target::ConsoleControls controls;
    controls.Learn({{0, 0, "power on"}, {10 * kSecond, 700, "DATA1"}, {40 * kSecond, 2800, "Cop.Dat"}}, 50 * kSecond);
    RecordingRun run;
    for (const A a : c.actions) controls.Do(a, ShownAt(c.now), run);
    EXPECT_EQ(run.calls, c.calls) << "at " << c.now / kSecond << " s";
  }
}

// After a seek back the replayed run passes the same chapters; where its input parts from the
// earlier run's, the timeline follows the new run.
TEST(ConsoleControls, TheTimelineKeepsChaptersAheadUntilTheRunTakesAnotherWay) {
  target::ConsoleControls controls;
  const std::vector<target::Chapter> first = {{0, 0, "power on"}, {10 * kSecond, 1, "A"}, {40 * kSecond, 2, "B"}};
  controls.Learn(first, 60 * kSecond);
  controls.Learn({first[0], first[1]}, 20 * kSecond);  // seeked back to 20 s
  EXPECT_EQ(controls.knownChapters().size(), 3u);
  EXPECT_EQ(controls.furthestNs(), 60 * kSecond);
  controls.Learn({first[0], first[1], {35 * kSecond, 3, "B"}}, 36 * kSecond);  // a key came earlier this time
  ASSERT_EQ(controls.knownChapters().size(), 3u);
  EXPECT_EQ(controls.knownChapters()[2].startNs, 35 * kSecond);

  target::ConsoleView v = ShownAt(36 * kSecond);
  controls.Decorate(v, {});
  EXPECT_EQ(v.timelineEndNs, 60 * kSecond);
  EXPECT_EQ(v.chapters.size(), 3u);
}

}  // namespace
