// The greeting scene: its purple ramps, holds, wipe and the wait for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/pictures.h"
#include "display/display.h"
#include "scenes/greeting_scene.h"
#include "show/trace_events.h"

using show_tests::Events;
using show_tests::PalettesAtWaits;
using testing_support::TestMachine;

namespace {

std::vector<std::uint8_t> Picture(int seed) {
  return show_tests::Bytes(64000, [seed](std::size_t i) { return static_cast<std::uint8_t>((i * 3 + seed) % 256); });
}
std::vector<std::uint8_t> PaletteFile(int seed) {
  return show_tests::Bytes(768, [seed](std::size_t i) { return static_cast<std::uint8_t>((i + seed) % 64); });
}

// The host names of the one-byte names E1h and E4h.
void WriteGreetingFiles(const TestMachine& t) {
  t.dir().Write("\xC3\x9F", PaletteFile(1));  // sharp s
  t.dir().Write("Zeviz4.Dat", Picture(4));
  t.dir().Write("\xCE\xA3", PaletteFile(2));  // capital sigma
  t.dir().Write("Zeviz5.Dat", Picture(5));
}

std::array<int, 3> Purple(int v) { return {v, 0, v}; }

TEST(GreetingScene, RampsAndHoldsFollowTheirTimetable) {
  TestMachine t;
  WriteGreetingFiles(t);
  t.Type(32.0, "k");
  EXPECT_EQ(t.Run([] { GreetingScene(); }), -1);
  const auto events = Events(t);
  const auto hold8 = show_tests::Find(events, "WaitMilliseconds 8000");
  const auto hold16 = show_tests::Find(events, "WaitMilliseconds 16000");
  const auto wipeStart = show_tests::Find(events, "WaitMilliseconds 50");
  const auto second = show_tests::Find(events, "LoadPalette \"\xE4\"");
  ASSERT_LT(second, events.size());
  EXPECT_EQ(show_tests::Find(events, "LoadPalette \"\xE1\""), 0u);
  EXPECT_EQ(show_tests::WaitTotal(events, 0, hold8), 1280);
  EXPECT_EQ(show_tests::WaitTotal(events, hold8 + 1, hold16), 1260);
  EXPECT_EQ(show_tests::WaitTotal(events, hold16 + 1, wipeStart), 1280);
  EXPECT_EQ(show_tests::WaitTotal(events, wipeStart, second), 2000);
  const auto afterLoad = show_tests::Find(events, "LoadPicture \"Zeviz5.Dat\"");
  const auto keyTest = show_tests::Find(events, "KeyWaiting -> 0");
  EXPECT_EQ(show_tests::WaitTotal(events, afterLoad, keyTest), 930);
  EXPECT_EQ(show_tests::WaitTotal(events, keyTest), 930);
  // The wipe in colour 15 covers the first picture before the second is read.
  const auto second_picture = Picture(5);
  EXPECT_TRUE(std::equal(second_picture.begin(), second_picture.end(), FrameBuffer));
  const auto& dac = t.machine().vga().dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
}

// Without the second picture the scene stops at its load: what the screen holds then is the wipe,
// in colour 15 over the whole first picture and the first row past it, under a black palette that
// the second greeting palette was loaded for.
TEST(GreetingScene, TheWipeCoversTheFirstPictureInColour15BeforeTheSecondIsRead) {
  TestMachine t;
  WriteGreetingFiles(t);
  std::filesystem::remove(t.dir().path() / "Zeviz5.Dat");
  EXPECT_EQ(t.Run([] {
    SetGraphicsMode();
    GreetingScene();
  }), 2);
  // The runtime error's report is written over the top of the picture: 31 cells of 8x8 in
  // light grey on black. The rest of the wipe is all colour 15.
  constexpr int kReportWidth = 31 * 8;
  for (int i = 0; i <= 64320; ++i) {
    if (i < 8 * 320 && i % 320 < kReportWidth)
      ASSERT_TRUE(FrameBuffer[i] == 7 || FrameBuffer[i] == 0) << i;
    else
      ASSERT_EQ(FrameBuffer[i], 15) << i;
  }
  EXPECT_EQ(FrameBuffer[64321], 0);
  const auto second = PaletteFile(2);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), WorkPalette));
  const auto& dac = t.machine().vga().dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
  const auto events = Events(t);
  const auto wipeStart = show_tests::Find(events, "WaitMilliseconds 50");
  EXPECT_EQ(show_tests::WaitTotal(events, wipeStart), 2000);
}

TEST(GreetingScene, CrossFadeDropsColour3From33To31AndLeavesColour1AtOne) {
  TestMachine t;
  WriteGreetingFiles(t);
  t.Type(32.0, "k");
  t.Run([] { GreetingScene(); });
  const auto events = Events(t);
  const auto waits = PalettesAtWaits(events);
  const auto hold8 = std::find_if(waits.begin(), waits.end(), [](const auto& w) { return w.milliseconds == 8000; });
  ASSERT_NE(hold8, waits.end());
  // The bring-up: 1 and 3 together; 2 keeps the palette file's value.
  const auto file = PaletteFile(1);
  EXPECT_EQ(hold8->palette[1], Purple(63));
  EXPECT_EQ(hold8->palette[3], Purple(63));
  EXPECT_EQ(hold8->palette[2], (std::array<int, 3>{file[6], file[7], file[8]}));
  // Cross-fade passes 1..63 are the 63 waits of 20 ms after the hold.
  std::vector<int> colour3;
  for (int pass = 1; pass <= 63; ++pass) {
    const auto& p = (hold8 + pass)->palette;
    ASSERT_EQ((hold8 + pass)->milliseconds, 20);
    EXPECT_EQ(p[1], Purple(64 - pass));
    EXPECT_EQ(p[2], Purple(pass - 1));
    colour3.push_back(p[3][0]);
  }
  EXPECT_EQ(colour3[30], 33);  // pass 31
  EXPECT_EQ(colour3[31], 31);  // pass 32
  for (int pass = 1; pass <= 63; ++pass)
    EXPECT_EQ(colour3[pass - 1], pass <= 31 ? 64 - pass : pass - 1) << "pass " << pass;
  EXPECT_EQ((hold8 + 64)->milliseconds, 16000);
  EXPECT_EQ((hold8 + 64)->palette[3], Purple(62));
  // The take-down steps 2 and 3 up to 63 and down to 0; colour 1 stays at 1.
  const auto& first = (hold8 + 65)->palette;
  EXPECT_EQ(first[2], Purple(63));
  EXPECT_EQ(first[3], Purple(63));
  const auto& last = (hold8 + 128)->palette;
  EXPECT_EQ(last[2], Purple(0));
  EXPECT_EQ(last[3], Purple(0));
  EXPECT_EQ(last[1], Purple(1));
}

// Step 13 discards one waiting key; step 14 waits for another and leaves it in the buffer.
TEST(GreetingScene, DiscardsOneWaitingKeyAndLeavesTheOneThatEndsTheWait) {
  struct Case {
    const char* early;  // typed before the scene looks at the keyboard
    double lateAt;      // a key typed later (0: none)
    std::uint8_t left;  // the key still waiting afterwards
    bool waitsForLate;
  };
  const Case cases[] = {
      {"\x1b", 33.0, 'z', true},  // the main scene's ESC, then the viewer's key
      {"ab", 0.0, 'b', false},    // two waiting keys end the wait at once
      {"", 33.0, 'z', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.early);
    TestMachine t;
    WriteGreetingFiles(t);
    if (*c.early) t.Type(0.0, c.early);
    if (c.lateAt > 0) t.Type(c.lateAt, "z");
    EXPECT_EQ(t.Run([] { GreetingScene(); }), -1);
    const auto events = Events(t);
    const auto fadeOutStart = events.size() - 31 * 257;
    const auto endUs = events[fadeOutStart].microseconds;
    if (c.waitsForLate) {
      EXPECT_GE(endUs, 33'000'000);
    } else {
      EXPECT_LT(endUs, 32'000'000);
    }
    ASSERT_TRUE(t.machine().keyboard().keyWaiting());
    EXPECT_EQ(t.machine().keyboard().TakeCharacter(), c.left);
    EXPECT_FALSE(t.machine().keyboard().keyWaiting());
  }
}

TEST(GreetingScene, AnExtendedKeyWaitingLeavesItsScanCodeAndEndsTheWaitAtOnce) {
  TestMachine t;
  WriteGreetingFiles(t);
  t.Tap(0.0, "up");
  EXPECT_EQ(t.Run([] { GreetingScene(); }), -1);
  const auto events = Events(t);
  EXPECT_LT(events.back().microseconds, 40'000'000);
  ASSERT_TRUE(t.machine().keyboard().keyWaiting());
  EXPECT_EQ(t.machine().keyboard().TakeCharacter(), 72);
}

}  // namespace
