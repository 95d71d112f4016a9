// A live run (the window's, the page's): keys with the tap-hold rule, pacing to the front
// end's clock, frames with word of a change, the end when the viewer closes, and a restart
// that replays the run's input from power-on.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "target/runner/live_run.h"

namespace {

using target::KeyEvent;
using target::Nanoseconds;
constexpr Nanoseconds kMs = target::kNanosecondsPerMillisecond;

// A clock that moves a microsecond at every look and jumps to the end of every wait.
class FakeFrontEnd : public target::LiveFrontEnd {
 public:
  Nanoseconds Now() override {
    ++looks;
    return now += target::kNanosecondsPerMicrosecond;
  }
  void WaitUntil(Nanoseconds when, bool precise) override {
    ++waits;
    preciseWaits += precise;
    if (when != target::Pacer::kNever && when > now) now = when;
    if (onWait) onWait();
  }
  bool Collect(target::LiveInput& input) override {
    for (const KeyEvent& e : sent) input.Add(e);
    sent.clear();
    return closed;
  }
  void OnFrame(const target::Frame& frame, bool changed) override {
    frames.push_back(frame.index);
    changes.push_back(changed);
  }
  void OnLastFrame(const target::Frame&) override { ++lastFrames; }

  Nanoseconds now = 0;
  int looks = 0, waits = 0, preciseWaits = 0, lastFrames = 0;
  std::vector<KeyEvent> sent;
  bool closed = false;
  std::function<void()> onWait;
  std::vector<std::uint64_t> frames;
  std::vector<bool> changes;
};

KeyEvent Press(std::uint8_t code) { return {KeyEvent::Kind::kPress, code, false, {}}; }
KeyEvent Release(std::uint8_t code) { return {KeyEvent::Kind::kRelease, code, false, {}}; }

// A run on each kind of host: the window's (every advance) and the page's (at the budget).
class LiveRunTest : public testing::TestWithParam<target::LiveHost::Calls> {
 protected:
  int Run(const std::function<void()>& show) {
    EXPECT_TRUE(run.PowerOn());
    return run.Finish(run.RunShow(show));
  }
  FakeFrontEnd frontEnd;
  target::LiveRun run{{}, frontEnd, GetParam()};
};

TEST_P(LiveRunTest, ClosingEndsTheShowAtItsNextCallWith255AndTheLastScreenIsTaken) {
  bool ranOn = false;
  const int code = Run([&] {
    WaitMilliseconds(1);
    frontEnd.closed = true;
    WaitMilliseconds(200);
    ranOn = true;
  });
  EXPECT_EQ(code, 255);
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(frontEnd.lastFrames, 1);
}

TEST_P(LiveRunTest, EmulatedTimeKeepsToTheClockAndOnlyChangedPicturesAreSaidToChange) {
  Nanoseconds wallAtFirst = 0, emulatedAtFirst = 0;
  Run([&] {
    SetGraphicsMode();
    for (int i = 0; i < 6; ++i) {
      WaitRetrace();
      if (i == 0) wallAtFirst = frontEnd.now, emulatedAtFirst = target::CurrentMachine().nowNs();
      if (i == 3) SetColor(0, 63, 0, 0);
      WaitMilliseconds(2);
    }
  });
  ASSERT_EQ(frontEnd.frames.size(), 6u);
  EXPECT_EQ(frontEnd.changes, (std::vector<bool>{true, false, false, false, true, false}));
  // Five more retraces at 70 Hz and the waits after them: the clock went as far, none raced.
  EXPECT_NEAR(static_cast<double>(frontEnd.now - wallAtFirst),
              static_cast<double>(run.machine().nowNs() - emulatedAtFirst), 2.0 * kMs);
  EXPECT_EQ(run.pacer().rebases(), 0u);
}

// What a scene that polls the controller once a frame (as the main scene does for ESC) reads
// in each of its frames, for keys that the front end sends all at once mid-frame.
std::vector<int> PortReadsOnePerFrame(target::LiveHost::Calls calls, const std::vector<KeyEvent>& events) {
  FakeFrontEnd frontEnd;
  target::LiveRun run({}, frontEnd, calls);
  EXPECT_TRUE(run.PowerOn());
  std::vector<int> reads;
  run.RunShow([&] {
    WaitRetrace();
    WaitMilliseconds(5);
    frontEnd.sent = events;
    for (int i = 0; i < 8; ++i) {
      WaitRetrace();
      WaitMilliseconds(1);  // the frame's work before the poll
      const int code = LastScanCode();
      if (reads.empty() || reads.back() != code) reads.push_back(code);
    }
  });
  return reads;
}

TEST_P(LiveRunTest, AQuickTapStaysDownForAFrameSoAOncePerFramePollSeesIt) {
  const struct {
    const char* what;
    std::vector<KeyEvent> events;
    std::vector<int> reads;  // the port's successive values as the frames read them
  } kCases[] = {
      {"a tap of ESC", {Press(0x01), Release(0x01)}, {0x01, 0x81}},
      {"two taps: each seen, in order", {Press(0x01), Release(0x01), Press(0x1E), Release(0x1E)},
       {0x01, 0x1E, 0x9E}},
      {"a press alone stays down", {Press(0x39)}, {0x39}},
      {"focus lost right after a press", {Press(0x01), {KeyEvent::Kind::kReleaseAll, 0, false, {}}}, {0x01, 0x81}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PortReadsOnePerFrame(GetParam(), c.events), c.reads);
  }
}

TEST_P(LiveRunTest, AReleaseLaterThanAFrameAfterItsPressIsNotHeld) {
  Run([&] {
    frontEnd.sent = {Press(0x01)};
    WaitMilliseconds(1);
    ASSERT_EQ(LastScanCode(), 0x01);
    WaitMilliseconds(20);
    frontEnd.sent = {Release(0x01)};
    WaitMilliseconds(1);
    EXPECT_EQ(LastScanCode(), 0x81);
  });
  ASSERT_EQ(run.input().log().size(), 2u);
  EXPECT_LT(run.input().log()[1].when - run.input().log()[0].when, 23 * kMs);
}

// A pass of busy work (the snowfall's random steps) or a loop polling the keyboard: the waits
// are precise only for the moment a retrace's frame is taken.
TEST_P(LiveRunTest, OnlyRetracesAreWorthAPreciseWait) {
  const struct {
    const char* what;
    void (*call)();
    bool polls;  // nothing is timed to the moment at all: no wait is precise
  } kLoops[] = {{"random steps", [] { RandomBelow(10); }, false}, {"keyboard polls", [] { KeyWaiting(); }, true}};
  for (const auto& loop : kLoops) {
    SCOPED_TRACE(loop.what);
    FakeFrontEnd frontEnd;
    target::LiveRun run({}, frontEnd, GetParam());
    ASSERT_TRUE(run.PowerOn());
    run.RunShow([&] {
      while (target::CurrentMachine().nowNs() < 200 * kMs) loop.call();
    });
    const auto retraces = static_cast<int>(run.machine().retraceIndex());
    ASSERT_GT(retraces, 10);
    EXPECT_GT(frontEnd.waits, retraces);
    EXPECT_LE(frontEnd.preciseWaits, retraces);
    if (loop.polls) {
      EXPECT_EQ(frontEnd.preciseWaits, 0);
    }
  }
}

// The emulated times at which a show that reads keys (and shows each on screen) got them.
struct KeyReads {
  std::vector<std::pair<Nanoseconds, int>> reads;
  void Show() {
    reads.clear();
    SetTextMode();
    while (reads.size() < 3) {
      WaitRetrace();
      const int code = LastScanCode();
      if (reads.empty() || reads.back().second != code) reads.push_back({target::CurrentMachine().nowNs(), code});
    }
  }
};

TEST_P(LiveRunTest, ARestartReplaysTheRunsKeysAtTheirTimesAndCatchesUpUnpaced) {
  KeyReads keys;
  int wait = 0;
  frontEnd.onWait = [&] {
    ++wait;
    if (wait == 3) frontEnd.sent = {Press(0x1E)};
    if (wait == 9) frontEnd.sent = {Release(0x1E), Press(0x30)};
  };
  std::vector<std::pair<Nanoseconds, int>> firstRun;
  int pass = 0, waitsAtRestart = 0;
  std::size_t framesAtRestart = 0;
  const int code = Run([&] {
    if (pass++ == 1) {
      waitsAtRestart = frontEnd.waits;
      framesAtRestart = frontEnd.frames.size();
    }
    keys.Show();
    if (pass == 1) {
      firstRun = keys.reads;
      run.RequestRestart(firstRun.back().first);
      WaitMilliseconds(1);
      ADD_FAILURE() << "the show ran on after the restart was asked for";
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pass, 2);
  EXPECT_EQ(run.restarts(), 1u);
  ASSERT_EQ(firstRun.size(), 3u);
  EXPECT_NE(firstRun[1].second, firstRun[2].second);
  EXPECT_EQ(keys.reads, firstRun);  // the same keys at the same moments
  EXPECT_EQ(frontEnd.waits, waitsAtRestart) << "the catch-up waited for the clock";
  EXPECT_EQ(frontEnd.frames.size(), framesAtRestart) << "the catch-up handed out frames";
  EXPECT_EQ(run.input().log().size(), 3u);  // the log starts again with the replayed keys
}

INSTANTIATE_TEST_SUITE_P(Hosts, LiveRunTest,
                         testing::Values(target::LiveHost::Calls::kEveryAdvance, target::LiveHost::Calls::kAtBudget));

}  // namespace
