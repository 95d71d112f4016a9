// The copper bars: one bar's 15 levels, the frames' table offsets and the wrap at 156, the
// drawing order, and the palette entries the scene may touch.
#include <gtest/gtest.h>

#include <string>

#include "main_scene_test_files.h"
#include "scenes/wave_table.h"
#include "show/trace_events.h"
#include "target/machine/scanout.h"

using main_scene_tests::RunMainScene;
using show_tests::AsColorWrite;
using show_tests::ColorWrite;
using show_tests::Event;
using show_tests::Events;
using testing_support::TestMachine;

namespace {

// Runs the bar routines on an emulated machine and checks them in two ways: as traced SetColor
// calls, and as the colour table the display holds at a retrace. The trace is cut into frames at
// the LastScanCode polls, and each bar's expected place is worked out again from WaveTable and
// kCopperBarTable. An entry's expected colour is the bar's colour times the factor listed here,
// which peaks at 8 in the middle. WaveTable is read only after RunMainScene has returned, since no
// test here fills it.
constexpr int kLevels[15] = {1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};

TEST(DrawBar, WritesFifteenEntriesAtOneToEightToOneTimesTheColour) {
  struct Case {
    std::int16_t base, red, green, blue;
  };
  // With base 121 and colour 2, 0, 3 the middle entry is 128 and gets 16, 0, 24. Bases 50 and 150
  // are the two ends of the wave's range, and strength 7 peaks at 56, within the DAC's limit of
  // 63.
  const Case cases[] = {{121, 2, 0, 3}, {52, 0, 7, 0}, {150, 7, 0, 7}, {50, 0, 4, 4}};
  for (const auto& c : cases) {
    TestMachine t;
    t.Run([&] { DrawBar(c.base, c.red, c.green, c.blue); });
    std::vector<std::string> expected;
    for (int j = 0; j < 15; ++j)
      expected.push_back("SetColor " + std::to_string(c.base + j) + " " + std::to_string(c.red * kLevels[j]) + " " +
                         std::to_string(c.green * kLevels[j]) + " " + std::to_string(c.blue * kLevels[j]));
    // Comparing the whole trace also catches an extra call or a changed order.
    EXPECT_EQ(t.TraceCalls(), expected) << "base " << c.base;
  }
}

TEST(ClearBar, BlacksOutFifteenEntries) {
  TestMachine t;
  t.Run([] { ClearBar(140); });
  std::vector<std::string> expected;
  for (int e = 140; e <= 154; ++e) expected.push_back("SetColor " + std::to_string(e) + " 0 0 0");
  EXPECT_EQ(t.TraceCalls(), expected);
}

// The palette writes of each frame of the loop, which starts after the 600 ms pause.
std::vector<std::vector<ColorWrite>> FrameWrites(const std::vector<Event>& events) {
  std::vector<std::vector<ColorWrite>> frames;
  std::size_t i = show_tests::Find(events, "WaitMilliseconds 600");
  std::vector<ColorWrite> current;
  // Steps past the pause itself. Writes after the last poll belong to no finished frame and are
  // dropped.
  for (++i; i < events.size(); ++i) {
    if (const auto w = AsColorWrite(events[i].call)) current.push_back(*w);
    if (events[i].call.rfind("LastScanCode", 0) == 0) {
      frames.push_back(current);
      current.clear();
    }
  }
  return frames;
}

// The wave swings between -50 and 50, so a base lies in 50..150 and a bar's last entry is at most
// 164.
int Base(int barFrame, int tableOffset) { return WaveTable[barFrame + tableOffset] + 100; }

// Bar 1 and bar 21 at the frame's first writes: bar 1 starts the frame, bar 21 starts at write 300.
struct BarStart {
  int bar1, bar21;
};
// With 15 writes per bar, 20 bars come before bar 21. A frame that is too short makes at() throw
// instead of reading past the end.
BarStart Starts(const std::vector<ColorWrite>& frame) { return {frame.at(0).index, frame.at(300).index}; }

TEST(MainScene, FirstFrameReadsOffsets11To111AndTheFrameAfter156Reads10To110) {
  TestMachine t;
  t.Tap(9.5, "esc", 0.1);  // the loop starts at about 6.2 s: some 230 frames
  EXPECT_EQ(RunMainScene(t), -1);
  const auto frames = FrameWrites(Events(t));
  // Index 156 is the first frame after the wrap, so a shorter run would not reach it.
  ASSERT_GT(frames.size(), 160u);

  EXPECT_EQ(Starts(frames[0]).bar1, 123);   // WaveTable[11] + 100
  EXPECT_EQ(Starts(frames[0]).bar21, 51);   // WaveTable[111] + 100
  EXPECT_EQ(Starts(frames[156]).bar1, 121);  // BarFrame 0: WaveTable[10] + 100
  EXPECT_EQ(Starts(frames[156]).bar21, 52);  // WaveTable[110] + 100
  for (std::size_t n = 0; n < frames.size(); ++n) {
    // Index 155 uses BarFrame 156 and index 156 uses 0. From there the cycle is 157 frames long:
    // index 312 uses 156 again and index 313 uses 0.
    const int barFrame = n < 156 ? static_cast<int>(n) + 1 : static_cast<int>(n - 156) % 157;
    const auto& f = frames[n];
    // 21 bars of 15 writes make 315, and the two clears add 30.
    ASSERT_EQ(f.size(), 345u) << "frame " << n;
    for (int bar = 0; bar < kCopperBars; ++bar) {
      const CopperBar& b = kCopperBarTable[bar];
      const int base = Base(barFrame, b.tableOffset);
      for (int j = 0; j < 15; ++j) {
        const ColorWrite& w = f[static_cast<std::size_t>(15 * bar + j)];
        ASSERT_EQ(w.index, base + j) << "frame " << n << " bar " << bar + 1;
        ASSERT_EQ(w.red, b.red * kLevels[j]);
        ASSERT_EQ(w.green, b.green * kLevels[j]);
        ASSERT_EQ(w.blue, b.blue * kLevels[j]);
      }
    }
    // The clears after the retrace: bar 5's place, then bar 1's.
    for (int j = 0; j < 15; ++j) {
      const ColorWrite& bar5 = f[static_cast<std::size_t>(315 + j)];
      const ColorWrite& bar1 = f[static_cast<std::size_t>(330 + j)];
      // The clears use the same BarFrame as the drawing, so they hit the places just drawn, not
      // those of the next frame.
      ASSERT_EQ(bar5.index, Base(barFrame, 30) + j) << "frame " << n;
      ASSERT_EQ(bar1.index, Base(barFrame, 10) + j) << "frame " << n;
      ASSERT_EQ(bar5.red + bar5.green + bar5.blue + bar1.red + bar1.green + bar1.blue, 0);
    }
  }
}

TEST(MainScene, DisplayShowsBarsInTableOrderWithBar21OnTop) {
  TestMachine t;
  struct Shown {
    target::DacTable dac;
    std::size_t traceLines;
  };
  std::vector<Shown> shown;
  // The colours are copied at the retrace because later writes change them. The line count marks
  // the moment in the trace, so the frame can be worked out after the run.
  t.host().onRetrace = [&](target::Machine& m) {
    target::Frame f;
    target::TakeFrame(m, f);
    shown.push_back({f.dac, m.trace().lines().size()});
  };
  t.Tap(7.5, "esc", 0.1);
  EXPECT_EQ(RunMainScene(t), -1);

  // Which frame each retrace belongs to: the loop's frames end with LastScanCode.
  const auto& lines = t.machine().trace().lines();
  std::size_t loopStart = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].call == "WaitMilliseconds 600") loopStart = i;
  // Zero also stands for a pause that was not found.
  ASSERT_GT(loopStart, 0u);
  int checkedFrames = 0;
  for (const Shown& s : shown) {
    // Only the retraces the scroller waits for: the pause before the loop spans many more.
    if (s.traceLines <= loopStart || lines[s.traceLines - 1].call != "WaitRetrace") continue;
    int framesDone = 0;
    // Every poll before the retrace closes one frame, so a retrace with no poll before it belongs
    // to BarFrame 1.
    for (std::size_t i = loopStart; i < s.traceLines; ++i) framesDone += lines[i].call.rfind("LastScanCode", 0) == 0;
    const int barFrame = framesDone + 1;  // the frame whose scroller step waited for this retrace
    // The next frame wraps to 0, where counting from 1 no longer gives the BarFrame.
    if (barFrame > 156) break;
    int coveredEntries = 0;
    for (int e = 50; e <= 164; ++e) {
      int top = -1;
      for (int bar = 0; bar < kCopperBars; ++bar) {
        const int base = Base(barFrame, kCopperBarTable[bar].tableOffset);
        // Where bars overlap, the one drawn later overwrites the earlier, so the last match is the
        // one on show.
        if (e >= base && e <= base + 14) top = bar;
      }
      if (top < 0) continue;
      ++coveredEntries;
      const CopperBar& b = kCopperBarTable[top];
      // For a bar based at 123, entry 130 is 7 places in and has factor 8.
      const int m = kLevels[e - Base(barFrame, b.tableOffset)];
      const auto i = static_cast<std::size_t>(3 * e);
      ASSERT_EQ(s.dac[i], b.red * m) << "frame " << barFrame << " entry " << e;
      ASSERT_EQ(s.dac[i + 1], b.green * m) << "frame " << barFrame << " entry " << e;
      ASSERT_EQ(s.dac[i + 2], b.blue * m) << "frame " << barFrame << " entry " << e;
    }
    // One bar covers 15 entries, so passing 20 takes at least two bars in different places.
    EXPECT_GT(coveredEntries, 20);
    ++checkedFrames;
  }
  EXPECT_GT(checkedFrames, 50);
}

TEST(MainScene, AfterTheSetUpOnlyBarEntriesChangeButTheFlakeRamp) {
  TestMachine t;
  t.Tap(7.5, "esc", 0.1);
  EXPECT_EQ(RunMainScene(t), -1);
  const auto events = Events(t);
  const std::size_t flakes = show_tests::Find(events, "SeedRandomFromClock");
  const std::size_t loop = show_tests::Find(events, "WaitMilliseconds 600");
  ASSERT_LT(flakes, loop);
  ASSERT_LT(loop, events.size());
  int loopWrites = 0;
  for (std::size_t i = flakes; i < events.size(); ++i) {
    const auto w = AsColorWrite(events[i].call);
    if (!w) continue;
    const bool bar = w->index >= 50 && w->index <= 164;
    const bool flake = w->index >= 21 && w->index <= 23;
    // From the seeding to the pause only the flake entries may be written; after it, only the
    // bars' range.
    if (i < loop) {
      EXPECT_TRUE(flake) << events[i].call;
    } else {
      EXPECT_TRUE(bar) << events[i].call;
      ++loopWrites;
    }
  }
  // Fifty full frames' worth of writes, so the range check cannot pass on an empty loop.
  EXPECT_GT(loopWrites, 345 * 50);
}

}  // namespace
