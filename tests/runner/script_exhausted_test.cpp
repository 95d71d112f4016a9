// When a headless run's script has nothing left: a blocking key read ends the run at once, a
// scene that animates while it polls the keyboard runs on for a while first, and a shot still
// to be taken keeps the run alive.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/runner/scripted_host.h"

using testing_support::Seconds;
using testing_support::TestMachine;
using target::kIdlePollingEndsRunNs;
using target::kExitScriptExhausted;

namespace {

// A scene that only a key ends: some work, a short wait and one poll per pass.
void SnowfallLikeLoop() {
  for (;;) {
    for (int i = 0; i < 20; ++i) RandomBelow(100);
    WaitMilliseconds(8);
    if (KeyWaiting() && TakeKey() == 27) return;
  }
}

void MainSceneLikeLoop() {
  SetGraphicsMode();
  do {
    SetColor(50, 1, 2, 3);
    WaitRetrace();
  } while (LastScanCode() != 1);
}

TEST(ScriptExhausted, BlockingKeyReadEndsTheRunAtOnce) {
  TestMachine t;
  t.Type(0.0, "a");
  EXPECT_EQ(t.Run([] {
    EXPECT_EQ(TakeKey(), 'a');
    TakeKey();
  }),
            kExitScriptExhausted);
  // The press at 0 and the release at 30 ms were the last input; nothing waits longer.
  EXPECT_LT(t.machine().nowNs(), Seconds(0.031));
}

TEST(ScriptExhausted, PollingScenesRunOnForTheIdleSpanAfterTheLastInput) {
  const struct {
    const char* name;
    std::function<void()> scene;
  } kCases[] = {{"KeyWaiting between passes of work", SnowfallLikeLoop},
                {"LastScanCode once a frame", MainSceneLikeLoop}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TestMachine t;
    t.machine().trace().KeepInMemory(false);
    t.Tap(2.0, "a");  // not the key that ends either scene; released at 2.05 s
    EXPECT_EQ(t.Run(c.scene), kExitScriptExhausted);
    const auto lastInput = Seconds(2.05);
    EXPECT_GE(t.machine().nowNs(), lastInput + kIdlePollingEndsRunNs);
    EXPECT_LT(t.machine().nowNs(), lastInput + kIdlePollingEndsRunNs + Seconds(0.05));
  }
}

TEST(ScriptExhausted, PollsFarApartStartTheIdleSpanAfresh) {
  TestMachine t;
  t.machine().trace().KeepInMemory(false);
  // Eight polls 1.5 s apart: twelve seconds in all, never a spell of polling.
  EXPECT_EQ(t.Run([] {
    for (int i = 0; i < 8; ++i) {
      KeyWaiting();
      WaitMilliseconds(1500);
    }
  }),
            -1);
  const auto start = t.machine().nowNs();
  EXPECT_EQ(t.Run([] {
    while (!KeyWaiting()) {
    }
  }),
            kExitScriptExhausted);
  EXPECT_GE(t.machine().nowNs() - start, kIdlePollingEndsRunNs);
  EXPECT_LT(t.machine().nowNs() - start, kIdlePollingEndsRunNs + Seconds(0.001));
}

TEST(ScriptExhausted, AShotStillToComeKeepsAWaitingRunAlive) {
  for (const bool blocking : {true, false}) {
    SCOPED_TRACE(blocking ? "TakeKey" : "KeyWaiting polls");
    TestMachine t;
    t.machine().trace().KeepInMemory(false);
    const auto shotAt = Seconds(7.0);
    t.host().hasPendingWork = [shotAt](const target::Machine& m) { return m.nowNs() < shotAt; };
    EXPECT_EQ(t.Run([blocking] {
      if (blocking) TakeKey();
      while (!KeyWaiting()) {
      }
    }),
              kExitScriptExhausted);
    const auto expectedEnd = blocking ? shotAt : shotAt + kIdlePollingEndsRunNs;
    EXPECT_GE(t.machine().nowNs(), expectedEnd);
    EXPECT_LT(t.machine().nowNs(), expectedEnd + Seconds(0.002));
  }
}

TEST(ScriptExhausted, InputScheduledOutOfOrderIsDeliveredInTimeOrder) {
  TestMachine t;
  t.Tap(0.0, "a", 1.0);  // held for a second: its release comes after the "b" below
  t.Type(0.5, "b");
  std::string typed;
  t.Run([&typed] {
    typed += static_cast<char>(TakeKey());
    typed += static_cast<char>(TakeKey());
    while (LastScanCode() != (0x1E | 0x80)) WaitMilliseconds(1);  // "a" released
  });
  EXPECT_EQ(typed, "ab");
  EXPECT_GE(t.machine().nowNs(), Seconds(1.0));
  EXPECT_LT(t.machine().nowNs(), Seconds(1.002));
}

}  // namespace
