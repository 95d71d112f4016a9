// The whole-palette fades, read from the trace of their palette writes and waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "data/pictures.h"
#include "display/display.h"
#include "display/fades.h"
#include "show/trace_events.h"

using show_tests::AsColorWrite;
using show_tests::AsWait;
using show_tests::Events;
using testing_support::TestMachine;

namespace {

// A palette where every entry and channel differs: index-dependent values over 0..63.
void FillWorkPalette() {
  // The remainder keeps each value within six bits, so the DAC shows it unmasked. The red of entry
  // 9 is (27 * 7 + 9) % 64 = 6.
  for (int i = 0; i < 768; ++i) WorkPalette[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 64);
}

// The trace as groups: each wait followed by the palette writes up to the next wait.
struct Step {
  int waitMs;
  std::vector<show_tests::ColorWrite> writes;
};

// Writes that come before the first wait belong to no step. They go to `before` if the caller
// passes it and are dropped otherwise; events that are neither waits nor palette writes are
// skipped.
std::vector<Step> Steps(const std::vector<show_tests::Event>& events, std::vector<show_tests::ColorWrite>* before = nullptr) {
  std::vector<Step> steps;
  for (const auto& e : events) {
    if (const auto ms = AsWait(e.call)) {
      steps.push_back({*ms, {}});
    } else if (const auto w = AsColorWrite(e.call)) {
      if (steps.empty()) {
        if (before) before->push_back(*w);
      } else {
        steps.back().writes.push_back(*w);
      }
    }
  }
  return steps;
}

TEST(FadeOut, EndsBlackAfter31WritesOf256EntriesAnd930Ms) {
  TestMachine t;
  FillWorkPalette();
  std::vector<show_tests::ColorWrite> before;
  // Thirty steps visit the 31 levels from 30 down to 0, each with its own wait: 31 * 30 ms = 930
  // ms.
  t.Run([] { FadeOut(30, 30); });
  const auto events = Events(t);
  const auto steps = Steps(events, &before);
  EXPECT_TRUE(before.empty()) << "the first wait comes before the first write";
  ASSERT_EQ(steps.size(), 31u);
  for (const auto& s : steps) {
    EXPECT_EQ(s.waitMs, 30);
    EXPECT_EQ(s.writes.size(), 256u);
  }
  EXPECT_EQ(show_tests::WaitTotal(events), 930);
  // AsColorWrite yields an empty result for other events, so this holds only if the very last
  // event is a palette write.
  EXPECT_TRUE(AsColorWrite(events.back().call)) << "no wait follows the last write";
  const auto& dac = t.machine().vga().dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(FadeIn, BlacksOutAtOnceThenRisesToOneBelowMostComponents) {
  TestMachine t;
  std::memset(WorkPalette, 0, sizeof WorkPalette);
  // The three values show the three outcomes of the rounding: 63 ends one lower, 15 is reached
  // exactly and 1 never leaves black.
  WorkPalette[3 * 9 + 0] = 63;
  WorkPalette[3 * 9 + 1] = 15;
  WorkPalette[3 * 9 + 2] = 1;
  for (unsigned i = 0; i < 256; ++i) SetColor(i, 40, 41, 42);  // what the screen showed
  // The 256 SetColor calls above are traced too. Left in, they would be counted among the writes
  // before the first wait.
  t.ClearTrace();
  t.Run([] { FadeIn(30, 30); });
  std::vector<show_tests::ColorWrite> before;
  const auto steps = Steps(Events(t), &before);
  ASSERT_EQ(before.size(), 256u);
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The blackout goes up from entry 0, while the writes of the fade itself go down from 255.
    EXPECT_EQ(before[i].index, static_cast<int>(i));
    EXPECT_EQ(before[i].red + before[i].green + before[i].blue, 0);
  }
  ASSERT_EQ(steps.size(), 31u);
  const auto& dac = t.machine().vga().dac();
  // The step per level is component * 256 / 30 in whole numbers. For 63 it is 537, and 537 * 30 >>
  // 8 = 62; for 15 it is exactly 128, which gives 15; for 1 it is 8, and 240 >> 8 = 0.
  EXPECT_EQ(dac[27], 62);
  EXPECT_EQ(dac[28], 15);
  EXPECT_EQ(dac[29], 0);
}

TEST(FadeLevels, AComponentOf63PassesThroughTheListedLevels) {
  TestMachine t;
  std::memset(WorkPalette, 0, sizeof WorkPalette);
  WorkPalette[3 * 200 + 1] = 63;
  t.Run([] { FadeIn(30, 30); });
  std::vector<int> seen;
  // Steps gets no second argument, so the blackout write is left out and the list starts with the
  // 0 of level 0.
  for (const auto& s : Steps(Events(t)))
    for (const auto& w : s.writes)
      if (w.index == 200) seen.push_back(w.green);
  // Each level is 537 * level >> 8. The fraction lost each time makes the steps of 2 turn into 3
  // at levels 11 (5907 >> 8 = 23) and 21 (11277 >> 8 = 44).
  const std::vector<int> expected = {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 23, 25, 27, 29, 31,
                                     33, 35, 37, 39, 41, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
  EXPECT_EQ(seen, expected);
  // The table is indexed by entry, channel and level, and keeps its values after the fade has
  // ended.
  for (int level = 0; level <= 30; ++level) EXPECT_EQ(FadeLevels[200][1][level], expected[level]);
}

TEST(Fades, OutWritesAscendingAndInDescendingEveryEntryOnce) {
  struct Case {
    const char* name;
    void (*fade)(std::uint16_t, std::uint16_t);
    bool ascending;
  };
  for (const Case c : {Case{"FadeOut", FadeOut, true}, Case{"FadeIn", FadeIn, false}}) {
    SCOPED_TRACE(c.name);
    TestMachine t;
    FillWorkPalette();
    t.Run([&] { c.fade(30, 30); });
    for (const auto& s : Steps(Events(t))) {
      ASSERT_EQ(s.writes.size(), 256u);
      // Comparing the index at each position proves both the direction and that no entry is missed
      // or written twice.
      for (int k = 0; k < 256; ++k) EXPECT_EQ(s.writes[k].index, c.ascending ? k : 255 - k);
    }
  }
}

TEST(FadeOut, StartsFromWorkPaletteWhateverTheScreenShows) {
  TestMachine t;
  FillWorkPalette();
  // The screen is black and WorkPalette is not, so a fade that started from the DAC would write
  // zeros first.
  for (unsigned i = 0; i < 256; ++i) SetColor(i, 0, 0, 0);
  t.ClearTrace();
  t.Run([] { FadeOut(30, 30); });
  const auto steps = Steps(Events(t));
  ASSERT_FALSE(steps.empty());
  // The first write is the top level: each component as in WorkPalette or one less.
  for (const auto& w : steps.front().writes) {
    const int values[3] = {w.red, w.green, w.blue};
    for (int c = 0; c < 3; ++c) {
      const int work = WorkPalette[3 * w.index + c];
      EXPECT_TRUE(values[c] == work || values[c] == work - 1) << w.index << "/" << c;
      // Only multiples of 15 divide without remainder and keep their full value at the top level;
      // other components come out one lower.
      EXPECT_EQ(values[c], (work * 256 / 30 * 30) >> 8);
    }
  }
}

TEST(Fades, AllBlackWorkPaletteGives31BlackWritesEitherWay) {
  // Both functions have the same signature, so the braced list can hold them as pointers of one
  // type.
  for (auto fade : {FadeOut, FadeIn}) {
    TestMachine t;
    std::memset(WorkPalette, 0, sizeof WorkPalette);
    t.Run([&] { fade(30, 30); });
    const auto steps = Steps(Events(t));
    ASSERT_EQ(steps.size(), 31u);
    // Black takes no short cut: all 31 steps still run, so the fade lasts as long as with any
    // other palette.
    for (const auto& s : steps)
      for (const auto& w : s.writes) EXPECT_EQ(w.red + w.green + w.blue, 0);
  }
}

// The table holds 31 levels: counts of 0 and above 30 are taken as 1 and 30.
TEST(Fades, StepCountsOutsideOneToThirtyAreClamped) {
  struct Case {
    std::uint16_t steps;
    std::size_t writes;
  };
  // The number of writes is the clamped count plus one for level 0: 0 becomes 1 and gives 2, while
  // 65535, the largest value the parameter can hold, becomes 30 and gives 31.
  for (const Case c : {Case{0, 2}, Case{1, 2}, Case{5, 6}, Case{30, 31}, Case{31, 31}, Case{65535, 31}}) {
    SCOPED_TRACE(c.steps);
    TestMachine t;
    FillWorkPalette();
    t.Run([&] { FadeOut(c.steps, 7); });
    const auto events = Events(t);
    const auto steps = Steps(events);
    EXPECT_EQ(steps.size(), c.writes);
    // The delay is not clamped along with the count. Five steps wait 6 * 7 = 42 ms in all.
    EXPECT_EQ(show_tests::WaitTotal(events), static_cast<int>(7 * c.writes));
    const auto& dac = t.machine().vga().dac();
    EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
  }
}

}  // namespace
