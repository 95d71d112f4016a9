// The main scene's set-up and frame loop: order of the set-up, the bands it clears, frame
// pacing by the retrace, and how ESC ends the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "main_scene_test_files.h"
#include "show/trace_events.h"

using main_scene_tests::PicturePixel;
using main_scene_tests::RunMainScene;
using show_tests::Event;
using show_tests::Events;
using testing_support::TestMachine;

namespace {

std::vector<std::string> ShowLevelCalls(TestMachine& t) {
  std::vector<std::string> out;
  for (const auto& c : t.TraceCalls())
    if (c.rfind("Unpack", 0) == 0 || c.rfind("Load", 0) == 0 || c.rfind("Seed", 0) == 0 ||
        c == "WaitMilliseconds 600")
      out.push_back(c);
  return out;
}

TEST(MainScene, SetUpRunsInOrderAndLeavesThePictureOnlyInRows49To161) {
  TestMachine t;
  t.Tap(7.0, "esc", 0.1);
  EXPECT_EQ(RunMainScene(t), -1);
  const std::vector<std::string> expected = {
      "UnpackFile \"Cop.Dat\" \"Picture.Dat\"", "UnpackFile \"Cop.Pal\" \"Picture.Pal\"",
      "LoadPalette \"Picture.Pal\"",            "LoadPicture \"Picture.dat\"",
      "SeedRandomFromClock",                   "WaitMilliseconds 600"};
  EXPECT_EQ(ShowLevelCalls(t), expected);

  // Between the palette load and the picture, all 256 entries go black; the fade-in follows.
  const auto events = Events(t);
  const std::size_t load = show_tests::Find(events, "LoadPalette \"Picture.Pal\"");
  const std::size_t picture = show_tests::Find(events, "LoadPicture \"Picture.dat\"");
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(events[load + 257 + static_cast<std::size_t>(i)].call, "SetColor " + std::to_string(i) + " 0 0 0");
  EXPECT_EQ(load + 257 + 256, picture);

  // The wipe of the picture before, and the fade-in after the picture: nothing else waits there.
  auto waitsBetween = [&](std::size_t from, std::size_t to) {
    std::vector<std::string> waits;
    for (std::size_t i = from; i < to; ++i)
      if (show_tests::AsWait(events[i].call)) waits.push_back(events[i].call);
    return waits;
  };
  const std::size_t unpacked = show_tests::Find(events, "UnpackFile \"Cop.Pal\" \"Picture.Pal\"");
  const std::size_t flakes = show_tests::Find(events, "SeedRandomFromClock");
  EXPECT_EQ(waitsBetween(unpacked, load), std::vector<std::string>(40, "WaitMilliseconds 50"));
  EXPECT_EQ(waitsBetween(picture, flakes), std::vector<std::string>(31, "WaitMilliseconds 30"));
  int fadeWrites = 0;
  for (std::size_t i = picture; i < flakes; ++i) fadeWrites += show_tests::AsColorWrite(events[i].call).has_value();
  EXPECT_EQ(fadeWrites, 256 * 32);

  for (int y = 0; y < 201; ++y)
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t p = FrameBuffer[320 * y + x];
      if (y >= 49 && y <= 161) {
        ASSERT_EQ(p, PicturePixel(x, y)) << x << "," << y;
      } else {
        const bool flake = y <= 174 && p >= 21 && p <= 23;
        const bool text = y >= 180 && y <= 186 && p == 254;
        ASSERT_TRUE(p == 0 || flake || text) << x << "," << y << " holds " << int(p);
      }
    }
}

// Frames end with the ESC test; each frame's emulated time is the time of that poll.
std::vector<std::int64_t> FrameEnds(const std::vector<Event>& events) {
  std::vector<std::int64_t> out;
  for (const auto& e : events)
    if (e.call.rfind("LastScanCode", 0) == 0) out.push_back(e.microseconds);
  return out;
}

TEST(MainScene, WipesThePictureBeforeBlockByBlockToColour0BeforeItsPaletteIsLoaded) {
  TestMachine t;
  struct Shown {
    std::int64_t microseconds;
    int litPixels;
  };
  std::vector<Shown> shown;
  t.host().onRetrace = [&](target::Machine& m) {
    const int lit = static_cast<int>(std::count_if(FrameBuffer, FrameBuffer + 64000, [](std::uint8_t p) { return p != 0; }));
    shown.push_back({m.nowNs() / 1000, lit});
  };
  t.Tap(7.0, "esc", 0.1);
  EXPECT_EQ(RunMainScene(t, [] { std::fill(FrameBuffer, FrameBuffer + 64000, std::uint8_t{7}); }), -1);
  const auto events = Events(t);
  const std::int64_t unpacked = events[show_tests::Find(events, "UnpackFile \"Cop.Pal\" \"Picture.Pal\"")].microseconds;
  const std::int64_t load = events[show_tests::Find(events, "LoadPalette \"Picture.Pal\"")].microseconds;
  std::vector<int> during;
  for (const Shown& s : shown)
    if (s.microseconds > unpacked && s.microseconds <= load) during.push_back(s.litPixels);
  ASSERT_GT(during.size(), 100u);  // 2 s of 50 ms blocks
  EXPECT_EQ(during.front(), 64000 - 41 * 41) << "the first block alone";
  EXPECT_TRUE(std::is_sorted(during.rbegin(), during.rend())) << "the colour only spreads";
  EXPECT_EQ(during.back(), 0);
}

TEST(MainScene, RunsOneFramePerRetrace700In10SecondsWithTheSecondWaitReturningAtOnce) {
  TestMachine t;
  std::vector<target::Nanoseconds> retraces;
  t.host().onRetrace = [&](target::Machine& m) { retraces.push_back(m.nowNs()); };
  t.Tap(18.0, "esc", 0.1);
  EXPECT_EQ(RunMainScene(t), -1);
  const auto events = Events(t);
  const auto ends = FrameEnds(events);
  ASSERT_GT(ends.size(), 800u);
  const std::int64_t from = ends[10], to = from + 10'000'000;
  int frames = 0;
  for (const auto e : ends) frames += e >= from && e < to;
  EXPECT_GE(frames, 699);
  EXPECT_LE(frames, 701);

  // Two retrace waits per frame: the scroller's waits for a retrace that begins after it is
  // called; the scene's returns after its one port read, so the clears start 1 us later.
  const std::size_t loop = show_tests::Find(events, "WaitMilliseconds 600");
  int checked = 0;
  for (std::size_t i = loop; i + 2 < events.size(); ++i) {
    if (events[i].call != "WaitRetrace") continue;
    ASSERT_EQ(events[i + 1].call, "WaitRetrace");
    const std::int64_t called = events[i].microseconds, clears = events[i + 2].microseconds;
    const auto retrace = std::upper_bound(retraces.begin(), retraces.end(), clears * 1000);
    ASSERT_NE(retrace, retraces.begin());
    const target::Nanoseconds start = *(retrace - 1);
    EXPECT_GT(start, called * 1000) << "the first wait waited";
    EXPECT_EQ(clears, (start + 1000) / 1000) << "the second came back at once";
    ++checked;
    ++i;
  }
  EXPECT_EQ(checked, static_cast<int>(ends.size()));
}

TEST(MainScene, EscEndsTheLoopOnlyWhenHeldOverAFrameEndAndStaysInTheBuffer) {
  // A first run finds when frames end; the same input runs the same way every time.
  std::vector<std::int64_t> ends;
  {
    TestMachine probe;
    probe.Tap(9.0, "esc", 0.1);
    EXPECT_EQ(RunMainScene(probe), -1);
    ends = FrameEnds(Events(probe));
  }
  ASSERT_GT(ends.size(), 40u);
  const double shortTapAt = static_cast<double>(ends[20]) / 1e6 + 0.002;

  TestMachine t;
  t.Tap(shortTapAt, "esc", 0.005);   // released 7 ms later, before the next frame's end
  t.Tap(shortTapAt + 0.2, "a", 0.05);  // another key held over a frame end
  t.Tap(9.0, "esc", 0.1);
  EXPECT_EQ(RunMainScene(t), -1);
  const auto events = Events(t);
  const auto tEnds = FrameEnds(events);
  EXPECT_EQ(tEnds.size(), ends.size()) << "the short tap and the other key did not end the loop";
  EXPECT_GE(tEnds.back(), 9'000'000);
  std::vector<std::string> seen;
  for (const auto& e : events)
    if (e.call.rfind("LastScanCode", 0) == 0 && e.call != "LastScanCode -> 0" &&
        (seen.empty() || seen.back() != e.call))
      seen.push_back(e.call);
  EXPECT_EQ(seen, (std::vector<std::string>{"LastScanCode -> 129", "LastScanCode -> 30", "LastScanCode -> 158",
                                            "LastScanCode -> 1"}));

  // Every keystroke of the scene is still waiting: both ESCs and the "a".
  std::vector<int> keys;
  t.Run([&] {
    while (KeyWaiting()) keys.push_back(TakeKey());
  });
  EXPECT_EQ(keys, (std::vector<int>{27, 'a', 27}));
}

}  // namespace
