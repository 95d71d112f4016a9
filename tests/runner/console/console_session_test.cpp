// The console on a live run, on an injected clock: pause stands emulated time and the picture
// still, a frame step moves exactly one retrace, slow motion runs emulated time at the asked
// fraction of the clock, and a seek back gives from there on the frames and samples of a
// straight run with the same input.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "control/entry.h"
#include "display/display.h"
#include "show/data_set.h"
#include "support/test_machine.h"
#include "target/runner/console/console_session.h"
#include "target/runner/keymap.h"
#include "target/runner/script.h"
#include "target/services/kit/kit.h"

namespace {

using target::ConsoleAction;
using target::Nanoseconds;
constexpr Nanoseconds kMs = target::kNanosecondsPerMillisecond;
constexpr Nanoseconds kSecond = target::kNanosecondsPerSecond;

// A clock that moves a microsecond at every look and jumps to the end of every wait; the test
// acts at given wall times (keys, console actions) from inside the run.
class FakeFrontEnd : public target::LiveFrontEnd {
 public:
  Nanoseconds Now() override { return now += target::kNanosecondsPerMicrosecond; }
  void WaitUntil(Nanoseconds when, bool) override {
    if (when == target::Pacer::kNever) now += kMs;  // halted: the wall clock runs on
    else if (when > now) now = when;
  }
  bool Collect(target::LiveInput& input) override {
    if (session) session->ApplyPosted();
    while (!acts.empty() && acts.begin()->first <= now) {
      acts.begin()->second(input);
      acts.erase(acts.begin());
    }
    return now >= closeAt;
  }
  void OnFrame(const target::Frame& frame, bool) override {
    const target::Machine& m = target::CurrentMachine();
    if (session) session->OnFrame(m, frame);
    frames.push_back({m.nowNs(), now, frame});
  }
  void OnLastFrame(const target::Frame&) override {}

  struct Taken {
    Nanoseconds emulated, wall;
    target::Frame frame;
  };
  Nanoseconds now = 0;
  Nanoseconds closeAt = 1000 * kSecond;
  std::multimap<Nanoseconds, std::function<void(target::LiveInput&)>> acts;
  target::ConsoleSession* session = nullptr;
  std::vector<Taken> frames;
};

// A show that draws the time into the picture and the palette every frame, so any change of
// emulated time shows.
void ClockShow() {
  SetGraphicsMode();
  for (;;) {
    WaitRetrace();
    const auto ms = static_cast<unsigned>(target::CurrentMachine().nowNs() / kMs);
    SetColor(1, ms & 63, (ms >> 6) & 63, (ms >> 12) & 63);
    FrameBuffer[ms % 64000] = 1;
    WaitMilliseconds(1);
  }
}

struct Fixture {
  FakeFrontEnd frontEnd;
  target::LiveRun run{{}, frontEnd, target::LiveHost::Calls::kEveryAdvance};
  target::ConsoleSession session{run};
  Fixture() { frontEnd.session = &session; }
  void At(Nanoseconds wall, ConsoleAction a) {
    frontEnd.acts.insert({wall, [this, a](target::LiveInput&) { session.Post(a); }});
  }
  int Run(const std::function<void()>& show) {
    EXPECT_TRUE(run.PowerOn());
    return run.Finish(run.RunShow(show));
  }
};

TEST(ConsoleSession, PauseStandsTimeAndPictureAndAStepMovesExactlyOneRetrace) {
  Fixture f;
  f.At(1 * kSecond, ConsoleAction::kTogglePause);
  f.At(3 * kSecond, ConsoleAction::kStepFrame);
  f.At(4 * kSecond, ConsoleAction::kStepFrame);
  f.At(6 * kSecond, ConsoleAction::kTogglePause);
  f.frontEnd.closeAt = 7 * kSecond;
  f.Run(ClockShow);

  const auto& frames = f.frontEnd.frames;
  auto lastBefore = [&](Nanoseconds wall) {
    const FakeFrontEnd::Taken* found = nullptr;
    for (const auto& t : frames)
      if (t.wall < wall) found = &t;
    return found;
  };
  // From the pause to the first step not a frame comes, and emulated time stands.
  const auto* paused = lastBefore(1 * kSecond + 20 * kMs);
  ASSERT_NE(paused, nullptr);
  EXPECT_EQ(lastBefore(3 * kSecond), paused);
  // Each step hands out one frame, the next retrace's, and stands there.
  const auto* first = lastBefore(4 * kSecond);
  const auto* second = lastBefore(6 * kSecond);
  ASSERT_NE(first, paused);
  ASSERT_NE(second, first);
  EXPECT_EQ(first->frame.index, paused->frame.index + 1);
  EXPECT_EQ(second->frame.index, paused->frame.index + 2);
  EXPECT_EQ(first->emulated, paused->emulated + (second->emulated - first->emulated));  // one period each
  EXPECT_NE(first->frame.dac, paused->frame.dac);
  // Going on: frames again, the time running from where it stood.
  EXPECT_GT(frames.back().frame.index, second->frame.index + 30);
  EXPECT_EQ(f.run.restarts(), 2u);
}

TEST(ConsoleSession, SlowMotionRunsEmulatedTimeAtTheAskedFractionOfTheClock) {
  for (const int divisor : {2, 4, 8}) {
    Fixture f;
    for (int k = 1; k < divisor; k *= 2) f.At(1 * kSecond, ConsoleAction::kSlower);
    f.frontEnd.closeAt = 9 * kSecond;
    f.Run(ClockShow);
    // Over the wall seconds 3 to 8, well after the change.
    const FakeFrontEnd::Taken *from = nullptr, *to = nullptr;
    for (const auto& t : f.frontEnd.frames) {
      if (!from && t.wall >= 3 * kSecond) from = &t;
      if (t.wall <= 8 * kSecond) to = &t;
    }
    ASSERT_TRUE(from && to);
    const double ratio = static_cast<double>(to->emulated - from->emulated) / static_cast<double>(to->wall - from->wall);
    EXPECT_NEAR(ratio, 1.0 / divisor, 0.02 / divisor) << "1/" << divisor;
  }
}

// The issue's own case on the whole show: a run that seeks at 70 s back to 50 s and then taps
// ESC at 57 s shows at 70 s the frame of a straight scripted run whose input before 50 s is
// the same and which taps ESC at 57 s; and its sound from power-on (the seek replays from
// there) is the straight run's, sample for sample.
TEST(ConsoleSession, ASeekBackGivesTheFramesAndSamplesOfAStraightRunWithTheSameInput) {
  testing_support::TempDir dir;
  ASSERT_TRUE(show_tests::MakeDataSet(dir.path()));
  target::MachineConfig config;
  config.directory = dir.path();

  FakeFrontEnd frontEnd;
  target::LiveRun run{config, frontEnd, target::LiveHost::Calls::kEveryAdvance};
  target::ConsoleSession session{run};
  frontEnd.session = &session;
  std::vector<std::int16_t> liveSound;
  run.onPowerOn = [&](target::Machine& m) {
    liveSound.clear();
    m.kit().PullByEmulatedTime([&](const std::int16_t* s, std::size_t n) { liveSound.insert(liveSound.end(), s, s + 2 * n); });
  };
  // The viewer's keys by the show's own time: the menu, the rate, ESC in the snowfall.
  auto key = [](char ch, bool down) {
    const auto stroke = target::KeyForCharacter(ch);
    target::KeyEvent e{down ? target::KeyEvent::Kind::kPress : target::KeyEvent::Kind::kRelease, stroke->makeCode,
                       down && stroke->givesKeystroke, stroke->keystroke};
    return e;
  };
  auto type = [&](Nanoseconds wall, std::string_view text) {
    for (const char ch : text) {
      frontEnd.acts.insert({wall, [=](target::LiveInput& in) { in.Add(key(ch, true)); }});
      frontEnd.acts.insert({wall + 30 * kMs, [=](target::LiveInput& in) { in.Add(key(ch, false)); }});
      wall += 60 * kMs;
    }
  };
  type(500 * kMs, "h");
  type(1 * kSecond, "22050\r");
  type(32 * kSecond, "\x1b");
  frontEnd.acts.insert({70 * kSecond, [&](target::LiveInput&) {
                          // Five seeks back from 70 s land at 45 s; then on to 50 by seeking forward.
                          for (int i = 0; i < 5; ++i) session.Post(ConsoleAction::kSeekBack);
                          session.Post(ConsoleAction::kSeekForward);
                        }});
  // Wall 70 s is emulated 50 s from here on: ESC at emulated 57 s, the frame at 70 s.
  type(77 * kSecond, "\x1b");
  frontEnd.closeAt = 92 * kSecond;
  ASSERT_TRUE(run.PowerOn());
  run.Finish(run.RunShow([] { ProgramEntry(); }));
  EXPECT_EQ(run.restarts(), 1u);  // the six seeks, asked at once, make one restart: the last one's

  // The straight run: the keys at the emulated times the live run's machine got them.
  testing_support::TestMachine straight(config, false);
  std::vector<std::int16_t> straightSound;
  straight.machine().kit().PullByEmulatedTime(
      [&](const std::int16_t* s, std::size_t n) { straightSound.insert(straightSound.end(), s, s + 2 * n); });
  for (const target::TimedKeyEvent& e : run.input().log()) {
    ASSERT_TRUE(e.event.kind == target::KeyEvent::Kind::kPress || e.event.kind == target::KeyEvent::Kind::kRelease);
    straight.input().Add({e.when,
                          e.event.kind == target::KeyEvent::Kind::kPress ? target::InputEvent::Kind::kPress
                                                                        : target::InputEvent::Kind::kRelease,
                          {e.event.makeCode, false, e.event.givesKeystroke, e.event.keystroke}});
  }
  bool escAfter50 = false;
  for (const auto& e : run.input().log()) escAfter50 |= e.when > 55 * kSecond && e.event.makeCode == 0x01;
  EXPECT_TRUE(escAfter50) << "the ESC after the seek is in the kept input";
  target::Frame straightAt70;
  bool took = false;
  straight.host().onRetrace = [&](target::Machine& m) {
    if (!took && m.nowNs() >= 70 * kSecond) {
      target::TakeFrame(m, straightAt70);
      took = true;
    }
  };
  straight.Run([] { ProgramEntry(); });
  ASSERT_TRUE(took);

  const FakeFrontEnd::Taken* liveAt70 = nullptr;
  for (const auto& t : frontEnd.frames)
    if (t.wall > 70 * kSecond && t.emulated >= 70 * kSecond && !liveAt70) liveAt70 = &t;
  ASSERT_NE(liveAt70, nullptr);
  EXPECT_EQ(liveAt70->frame.index, straightAt70.index);
  EXPECT_EQ(liveAt70->frame.mode, straightAt70.mode);
  EXPECT_TRUE(liveAt70->frame.pixels == straightAt70.pixels);
  EXPECT_TRUE(liveAt70->frame.dac == straightAt70.dac);
  const std::size_t common = std::min(liveSound.size(), straightSound.size());
  ASSERT_GT(common, 2u * 48000 * 70);
  EXPECT_TRUE(std::equal(liveSound.begin(), liveSound.begin() + static_cast<long>(common), straightSound.begin()));
}

}  // namespace
