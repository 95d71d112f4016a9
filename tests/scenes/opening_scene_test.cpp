// The opening and the title, read from the palette writes and waits they trace.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "scenes/opening_scene.h"
#include "show/trace_events.h"

using show_tests::Events;
using show_tests::PalettesAtWaits;
using testing_support::TestMachine;

namespace {

// Pictures that use every colour: the reveals must light only 1..7.
std::vector<std::uint8_t> Picture(int seed) {
  return show_tests::Bytes(64000, [seed](std::size_t i) { return static_cast<std::uint8_t>((i + seed) % 256); });
}

struct OpeningRun {
  TestMachine t;
  std::vector<show_tests::Event> events;
  std::vector<show_tests::PaletteAtWait> waits;
  OpeningRun() {
    t.dir().Write("Picture.Dat", Picture(0));
    t.dir().Write("Picture2.Dat", Picture(100));
    EXPECT_EQ(t.Run([] {
      SetGraphicsMode();
      OpeningScene();
    }), -1);
    events = Events(t);
    waits = PalettesAtWaits(events);
  }
  // The waits of one kind in order, e.g. the 50 ms waits of the reveals' lighting stages.
  std::vector<show_tests::PaletteAtWait> WaitsOf(int ms) const {
    std::vector<show_tests::PaletteAtWait> out;
    std::copy_if(waits.begin(), waits.end(), std::back_inserter(out), [ms](const auto& w) { return w.milliseconds == ms; });
    return out;
  }
};

bool ReadsTheKeyboard(const std::vector<show_tests::Event>& events) {
  return std::any_of(events.begin(), events.end(), [](const show_tests::Event& e) {
    return e.call.rfind("KeyWaiting", 0) == 0 || e.call.rfind("TakeKey", 0) == 0 || e.call.rfind("LastScanCode", 0) == 0;
  });
}

bool Grey(const show_tests::Palette& p, int index, int level) {
  return p[index] == std::array<int, 3>{level, level, level};
}

TEST(OpeningScene, WaitsAddUpToTheFlashesAndRevealsAndNothingElse) {
  OpeningRun run;
  EXPECT_EQ(run.WaitsOf(10).size(), 2u * 504);
  EXPECT_EQ(run.WaitsOf(50).size(), 2u * 7);
  EXPECT_EQ(run.WaitsOf(40).size(), 2u * 63);
  EXPECT_EQ(run.waits.size(), 2u * 504 + 2 * 7 + 2 * 63);
  EXPECT_EQ(show_tests::WaitTotal(run.events), 2 * 5040 + 2 * 2870);
  EXPECT_FALSE(ReadsTheKeyboard(run.events));
}

TEST(OpeningScene, FlashStartsAllWhiteAndDimsOneLevelPer80MsToOne) {
  OpeningRun run;
  const auto flash = run.WaitsOf(10);
  for (int level = 63; level >= 1; --level) {
    // The eighth wait of a level: entries 0..7 all stand at it, the rest white.
    const auto& p = flash[static_cast<std::size_t>((63 - level) * 8 + 7)].palette;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Grey(p, i, level)) << level << " " << i;
    for (int i = 8; i < 256; ++i) ASSERT_TRUE(Grey(p, i, 63)) << i;
  }
  // The first flash's levels 80 ms apart in emulated time.
  const auto at = [&](std::size_t k) { return run.events[flash[k].eventIndex].microseconds; };
  EXPECT_GE(at(8) - at(0), 80'000);
  EXPECT_LT(at(8) - at(0), 81'000);
  EXPECT_GE(at(503) - at(0), 5'030'000);
  EXPECT_LT(at(503) - at(0), 5'040'000);
}

TEST(OpeningScene, RevealStandsAt60To63AfterStage4And57To63AfterStage7) {
  OpeningRun run;
  const auto stages = run.WaitsOf(50);
  for (int reveal = 0; reveal < 2; ++reveal) {
    SCOPED_TRACE(reveal);
    const auto& stage4 = stages[static_cast<std::size_t>(reveal * 7 + 3)].palette;
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(Grey(stage4, k, 59 + k)) << k;
    for (int k = 5; k <= 7; ++k) EXPECT_TRUE(Grey(stage4, k, 0)) << k;
    const auto& stage7 = stages[static_cast<std::size_t>(reveal * 7 + 6)].palette;
    for (int k = 1; k <= 7; ++k) EXPECT_TRUE(Grey(stage7, k, 56 + k)) << k;
  }
}

TEST(OpeningScene, DimmingEndsWithColour7AtOneAndOnly1To7EverLit) {
  OpeningRun run;
  const auto dimming = run.WaitsOf(40);
  for (int reveal = 0; reveal < 2; ++reveal) {
    SCOPED_TRACE(reveal);
    const auto& last = dimming[static_cast<std::size_t>(reveal * 63 + 62)].palette;
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(Grey(last, k, 0)) << k;
    EXPECT_TRUE(Grey(last, 7, 1));
    // Colour 1 is written as 0 from pass 58 on, six passes before colour 7 reaches 0.
    EXPECT_TRUE(Grey(dimming[static_cast<std::size_t>(reveal * 63 + 56)].palette, 1, 1));
    EXPECT_TRUE(Grey(dimming[static_cast<std::size_t>(reveal * 63 + 57)].palette, 1, 0));
  }
  // Through both reveals, colour 0 and colours 8..255 stay black.
  for (const auto& w : run.waits) {
    if (w.milliseconds != 50 && w.milliseconds != 40) continue;
    ASSERT_TRUE(Grey(w.palette, 0, 0));
    for (int i = 8; i < 256; ++i) ASSERT_TRUE(Grey(w.palette, i, 0)) << i;
  }
}

// The calls between the first flash's last wait and the first picture's load: entries 0 to 15
// blacked out in ascending order, entries 16 to 255 left white for the reveal to black out.
TEST(OpeningScene, BlacksOutEntries0To15BeforeTheFirstPicture) {
  OpeningRun run;
  const auto load = show_tests::Find(run.events, "LoadPicture \"Picture.Dat\"");
  ASSERT_LT(load, run.events.size());
  std::vector<std::string> between;
  for (std::size_t k = load; k-- > 0 && !show_tests::AsWait(run.events[k].call);)
    between.insert(between.begin(), run.events[k].call);
  std::vector<std::string> expected;
  for (int i = 0; i <= 15; ++i) expected.push_back("SetColor " + std::to_string(i) + " 0 0 0");
  EXPECT_EQ(between, expected);
}

TEST(OpeningScene, EndsWithTheSecondPictureAndColours0To7AtOneTheRestWhite) {
  OpeningRun run;
  const auto& dac = run.t.machine().vga().dac();
  for (int i = 0; i < 256; ++i) {
    const int level = i < 8 ? 1 : 63;
    ASSERT_EQ(dac[3 * i], level) << i;
    ASSERT_EQ(dac[3 * i + 1], level) << i;
    ASSERT_EQ(dac[3 * i + 2], level) << i;
  }
  const auto second = Picture(100);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), FrameBuffer));
}

TEST(TitleScene, FadesTheTitleInHoldsItFourSecondsAndFadesOut) {
  TestMachine t;
  std::vector<std::uint8_t> palette = show_tests::Bytes(768, [](std::size_t i) { return static_cast<std::uint8_t>(i % 61); });
  t.dir().Write("Picture2.Dat", palette);
  t.dir().Write("Picture.Dat", Picture(3));
  EXPECT_EQ(t.Run([] {
    SetGraphicsMode();
    TitleScene();
  }), -1);
  const auto events = Events(t);
  const auto hold = show_tests::Find(events, "WaitMilliseconds 4000");
  ASSERT_LT(hold, events.size());
  EXPECT_EQ(show_tests::WaitTotal(events, 0, hold), 930);
  EXPECT_EQ(show_tests::WaitTotal(events, hold + 1), 930);
  EXPECT_FALSE(ReadsTheKeyboard(events));
  // The title palette is loaded, then blacked out entry by entry before the picture is read.
  const auto load = show_tests::Find(events, "LoadPalette \"Picture2.Dat\"");
  const auto picture = show_tests::Find(events, "LoadPicture \"Picture.Dat\"");
  ASSERT_EQ(picture, load + 1 + 256 + 256);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(events[load + 1 + 256 + static_cast<std::size_t>(i)].call, "SetColor " + std::to_string(i) + " 0 0 0");
  // Fully faded in during the hold: every component at its top level.
  const auto waits = PalettesAtWaits(events);
  const auto during = std::find_if(waits.begin(), waits.end(), [](const auto& w) { return w.milliseconds == 4000; });
  ASSERT_NE(during, waits.end());
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(during->palette[i][c], palette[3 * i + c] * 256 / 30 * 30 >> 8);
  const auto& dac = t.machine().vga().dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
  const auto title = Picture(3);
  EXPECT_TRUE(std::equal(title.begin(), title.end(), FrameBuffer));
}

}  // namespace
