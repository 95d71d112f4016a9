// What each call of the show costs in emulated time, and which costs a faster CPU shortens:
// bus accesses and waits keep their length, CPU work is divided by --cpu-speed.
#include <gtest/gtest.h>

#include <functional>

#include "display/display.h"
#include "support/test_machine.h"

using testing_support::TestMachine;

namespace {

// Ordinary memory to copy from, so that the only accesses to the emulated machine in that case are
// the frame-buffer stores.
std::uint8_t g_scratch[16];

// One row of the table. The test calls prepare before it reads the clock, so the setup adds
// nothing to the measured cost. The calls in run take no machine argument and act on the one the
// test has just made.
struct CallCost {
  const char* call;
  std::function<void(target::Machine&)> prepare;
  std::function<void()> run;
  double microseconds;  // on the machine the show was written for
  bool bus;             // a bus access or a wait: the same on a faster CPU
};

void NoPreparation(target::Machine&) {}
void KeyDown(target::Machine& m) { m.keyboard().Press(0x1E, true, {'a', 0x1E}); }

// Composite costs are sums of their parts. SetColor is 1 index write and 3 levels at 1 us each, so
// 4; a palette is 1 + 768 = 769. Console output is 20 us a character: "abc" costs 60, and "ab"
// with CR and LF costs 4 * 20 = 80.
const CallCost kCosts[] = {
    {"SetColor: index and three levels through the DAC ports", NoPreparation, [] { SetColor(7, 1, 2, 3); }, 4, true},
    {"WaitMilliseconds", NoPreparation, [] { WaitMilliseconds(7); }, 7000, true},
    {"WaitMilliseconds of 0", NoPreparation, [] { WaitMilliseconds(0); }, 0, true},
    {"LastScanCode: one read of port 60h", NoPreparation, [] { LastScanCode(); }, 1, true},
    {"RandomBelow", NoPreparation, [] { RandomBelow(100); }, 20, false},
    {"RandomBelow of 0", NoPreparation, [] { RandomBelow(0); }, 20, false},
    {"KeyWaiting with nothing waiting", NoPreparation, [] { KeyWaiting(); }, 5, false},
    {"KeyWaiting with a key waiting", KeyDown, [] { KeyWaiting(); }, 5, false},
    {"TakeKey with a key waiting", KeyDown, [] { TakeKey(); }, 5, false},
    {"ConsoleWrite: per character", NoPreparation, [] { ConsoleWrite("abc"); }, 60, false},
    {"ConsoleWriteLine: its text and CR LF", NoPreparation, [] { ConsoleWriteLine("ab"); }, 80, false},
    {"SaveTextPalette: index and 768 DAC reads", NoPreparation, [] { SaveTextPalette(); }, 769, true},
    {"RestoreTextPalette: index and 768 DAC writes", NoPreparation, [] { RestoreTextPalette(); }, 769, true},
    {"a file operation", NoPreparation, [] {
       DosHandle h = 0;
       DosOpenRead("NoSuch.Dat", h);
     }, 100, true},
    {"frame-buffer stores", NoPreparation, [] {
       for (int i = 0; i < 16; ++i) FrameBuffer[i] = g_scratch[i];
     }, 0, true},
};

TEST(CostModel, EachCallCostsItsTimeAndOnlyCpuWorkGetsFasterWithTheCpu) {
  for (const double cpuSpeed : {1.0, 4.0}) {
    for (const CallCost& c : kCosts) {
      SCOPED_TRACE(std::string(c.call) + " at --cpu-speed " + std::to_string(cpuSpeed));
      target::MachineConfig config;
      config.cpuSpeed = cpuSpeed;
      // A new machine for each row, so a key left waiting by one case cannot change the next.
      TestMachine t(config);
      c.prepare(t.machine());
      const auto before = t.machine().nowNs();
      c.run();
      // At speed 4, RandomBelow drops from 20 us to 5 us while SetColor stays at 4 us.
      const double expected = c.bus ? c.microseconds : c.microseconds / cpuSpeed;
      // Exact equality works because the costs divide evenly at these speeds: even 5 us / 4 is a
      // whole 1250 ns.
      EXPECT_EQ(t.machine().nowNs() - before, static_cast<target::Nanoseconds>(expected * 1000));
    }
  }
}

TEST(CostModel, WaitRetraceOutsideTheRetraceWaitsForTheNextStartWhateverTheCpu) {
  for (const double cpuSpeed : {1.0, 4.0}) {
    SCOPED_TRACE(cpuSpeed);
    target::MachineConfig config;
    config.cpuSpeed = cpuSpeed;
    TestMachine t(config);
    SetGraphicsMode();
    // This first wait only brings the clock to the start of a retrace, so that the measurement
    // begins at a known point of the frame.
    WaitRetrace();
    const auto start = t.machine().nowNs();
    // Moves the clock out of the retrace. The millisecond is part of the frame being measured, so
    // the total is still one frame of about 14.27 ms, not a frame and 1 ms.
    WaitMilliseconds(1);
    WaitRetrace();
    // 70.086 Hz: 449 lines of 1/31,469 s, to the nanosecond.
    EXPECT_NEAR(static_cast<double>(t.machine().nowNs() - start), 449e9 / 31'469, 1.0);
  }
}

TEST(CostModel, FractionsOfAFasterCpuAddUpInsteadOfBeingRoundedAway) {
  target::MachineConfig config;
  config.cpuSpeed = 3.0;  // 20 us / 3 is no whole number of nanoseconds
  TestMachine t(config);
  const auto before = t.machine().nowNs();
  // One call takes 6666.67 ns. Dropping the fraction each time would lose about 2000 ns over 3000
  // calls, far beyond the tolerance of 1 ns on the total of 20,000,000.
  for (int i = 0; i < 3000; ++i) RandomBelow(10);
  EXPECT_NEAR(static_cast<double>(t.machine().nowNs() - before), 3000 * 20'000 / 3.0, 1.0);
}

}  // namespace
