// The snowfall scene: the speed keys, the flakes' wrapping arithmetic, the pile, the markers and
// the fill, on the headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "control/settings.h"
#include "data/packer.h"
#include "display/display.h"
#include "music/music.h"
#include "scenes/snowfall_scene.h"
#include "show/trace_events.h"
#include "sound/module_writer.h"

using show_tests::AsWait;
using show_tests::Events;
using testing_support::TestMachine;

namespace {

constexpr std::uint8_t kPictureColour = 5;

// Black with a solid block of colour 5 in the middle of the flake area.
bool InBlock(int x, int y) { return x >= 100 && x < 160 && y >= 80 && y < 120; }
void DrawSnowPicture() {
  std::memset(FrameBuffer, 0, 65536);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (InBlock(x, y)) FrameBuffer[320 * y + x] = kPictureColour;
}

std::vector<int> Waits(const std::vector<show_tests::Event>& events) {
  std::vector<int> out;
  for (const auto& e : events)
    if (const auto ms = AsWait(e.call)) out.push_back(*ms);
  return out;
}

std::vector<int> RandomResults(const std::vector<show_tests::Event>& events) {
  std::vector<int> out;
  for (const auto& e : events) {
    int n = 0, v = 0;
    if (std::sscanf(e.call.c_str(), "RandomBelow %d -> %d", &n, &v) == 2) out.push_back(v);
  }
  return out;
}

TEST(SnowfallLoop, SpeedKeysChangeSnowDelayAsTheTableSays) {
  struct Case {
    std::int16_t start;
    const char* keys;
    std::int16_t expected;
  };
  const Case cases[] = {
      {1, "+", 0},          {10, "+", 0},         {11, "+", 1},          {0, "+", 0},
      {25, "+", 15},        {0, " ", 10},         {10, " ", 10},         {14999, " ", 10},
      {15000, " ", 15000},  {25000, " ", 15000},  {1, "-", 11},          {1, "-----+", 41},
      {32757, "-", 32767},  {32760, "-", 32767},  {32767, "-", 32767},   {7, "x", 7},
      {7, "t", 7},          {7, "T", 7},          {7, "\n", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("start ") + std::to_string(c.start) + " keys \"" + c.keys + "\"");
    TestMachine t;
    t.Type(0.0, std::string(c.keys) + "\x1b");
    EXPECT_EQ(t.Run([&] {
      DrawSnowPicture();
      SnowfallLoop(c.start);
    }), -1);
    EXPECT_EQ(SnowDelay, c.expected);
    // The pass in which ESC is read waits the pause the last key left.
    const auto waits = Waits(Events(t));
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back(), c.expected);
  }
}

// "t" and "T" fill the screen at once, in the pass that reads them: the next pass's flakes
// find nearly every pixel they reach already snow.
TEST(SnowfallLoop, FillKeyRunsTheFillRightAfterItIsRead) {
  for (const char* key : {"t", "T"}) {
    SCOPED_TRACE(key);
    TestMachine t;
    t.Type(0.0, key);
    t.Type(0.5, "\x1b");
    t.Run([] {
      DrawSnowPicture();
      SnowfallLoop(300);
    });
    const auto events = Events(t);
    const auto read = show_tests::Find(events, std::string("TakeKey -> ") + std::to_string(key[0]));
    ASSERT_LT(read + 64000, events.size());
    for (std::size_t k = read + 1; k <= read + 64000; ++k) ASSERT_EQ(events[k].call, "WaitMilliseconds 0") << k;
    EXPECT_EQ(events[read + 64001].call.rfind("RandomBelow 4", 0), 0u) << events[read + 64001].call;
    // Black is left only where the flakes of the passes after the fill bored through.
    EXPECT_LT(std::count(FrameBuffer, FrameBuffer + 64000, 0), 1000);
  }
}

TEST(SnowfallLoop, ReadsOneCharacterPerPassInOrder) {
  TestMachine t;
  t.Type(0.0, "--+\x1b");
  t.Run([] {
    DrawSnowPicture();
    SnowfallLoop(2000);  // every key is waiting before the first pass ends
  });
  const auto events = Events(t);
  EXPECT_EQ(Waits(events), (std::vector<int>{2000, 2010, 2020, 2010}));
  std::vector<std::string> reads;
  for (const auto& e : events)
    if (e.call.rfind("TakeKey", 0) == 0) reads.push_back(e.call);
  EXPECT_EQ(reads, (std::vector<std::string>{"TakeKey -> 45", "TakeKey -> 45", "TakeKey -> 43", "TakeKey -> 27"}));
}

TEST(SnowfallLoop, AnExtendedKeyIsJudgedOverTwoPasses) {
  TestMachine t;
  t.Tap(0.0, "up");
  t.Type(0.2, "\x1b");
  t.Run([] {
    DrawSnowPicture();
    SnowfallLoop(1000);
  });
  std::vector<std::string> reads;
  for (const auto& e : Events(t))
    if (e.call.rfind("TakeKey", 0) == 0) reads.push_back(e.call);
  EXPECT_EQ(reads, (std::vector<std::string>{"TakeKey -> 0", "TakeKey -> 72", "TakeKey -> 27"}));
  EXPECT_EQ(Waits(Events(t)).size(), 3u);
}

// Sampled at every retrace: once the first pass is over, the snow on the bottom rows only grows
// (flakes restart before they could erase it), and the picture and the markers are never
// touched. Rows 191..199 get snow only from flakes placed there, in the first pass.
TEST(SnowfallLoop, PileOnTheBottomRowsStaysAndThePictureAndMarkersStay) {
  TestMachine t;
  t.Type(3.0, "\x1b");
  std::set<int> pile;
  bool shrank = false;
  int samples = 0;
  t.host().onRetrace = [&](target::Machine& m) {
    if (m.nowNs() < testing_support::Seconds(0.1)) return;
    const std::uint8_t* fb = m.vga().graphicsMemory();
    std::set<int> now;
    for (int i = 320 * 188; i < 64000; ++i)
      if (fb[i] == kSnowColour) now.insert(i);
    if (!std::includes(now.begin(), now.end(), pile.begin(), pile.end())) shrank = true;
    pile = std::move(now);
    ++samples;
  };
  t.Run([] {
    DrawSnowPicture();
    SnowfallLoop(1);
  });
  EXPECT_GT(samples, 100);
  EXPECT_FALSE(shrank);
  EXPECT_GT(std::count(FrameBuffer + 320 * 188, FrameBuffer + 320 * 191, kSnowColour), 50);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (InBlock(x, y)) {
        ASSERT_EQ(FrameBuffer[320 * y + x], kPictureColour);
      }
  EXPECT_EQ(FrameBuffer[46400], kMarkerColour);
  EXPECT_EQ(FrameBuffer[13100], kMarkerColour);
}

TEST(PlaceFlakes, ChoosesBlackPixelsInTheFlakeAreaAndSetsTheMarkers) {
  TestMachine t;
  t.Run([] {
    DrawSnowPicture();
    PlaceFlakes();
  });
  for (int f = 1; f <= 200; ++f) {
    EXPECT_GE(FlakeX[f], 10);
    EXPECT_LE(FlakeX[f], 299);
    EXPECT_GE(FlakeY[f], 40);
    EXPECT_LE(FlakeY[f], 199);
    EXPECT_FALSE(InBlock(FlakeX[f], FlakeY[f])) << f;
    EXPECT_EQ(FrameBuffer[320 * FlakeY[f] + FlakeX[f]], kSnowColour);
  }
  EXPECT_EQ(FrameBuffer[320 * 145], kMarkerColour);
  EXPECT_EQ(FrameBuffer[320 * 40 + 300], kMarkerColour);
}

// The column is drawn before the row, and no flake is drawn before every position is chosen:
// in a black square of 20 x 20 pixels 200 flakes share positions.
TEST(PlaceFlakes, DrawsColumnThenRowAndDrawsTheFlakesOnlyAfterAllAreChosen) {
  TestMachine t;
  t.Run([] {
    std::memset(FrameBuffer, kPictureColour, 65536);
    for (int y = 100; y < 120; ++y) std::memset(FrameBuffer + 320 * y + 100, 0, 20);
    PlaceFlakes();
  });
  const auto events = Events(t);
  int n = 0, v = 0, draws = 0;
  for (const auto& e : events)
    if (std::sscanf(e.call.c_str(), "RandomBelow %d -> %d", &n, &v) == 2) {
      ASSERT_EQ(n, draws % 2 == 0 ? 290 : 160) << draws;
      ++draws;
    }
  std::set<int> positions;
  for (int f = 1; f <= 200; ++f) {
    positions.insert(320 * FlakeY[f] + FlakeX[f]);
    EXPECT_EQ(FrameBuffer[320 * FlakeY[f] + FlakeX[f]], kSnowColour) << f;
  }
  EXPECT_LT(positions.size(), 200u);
}

TEST(PlaceFlakes, APictureWithoutBlackInTheFlakeAreaStillGetsItsFlakes) {
  TestMachine t;
  t.machine().trace().KeepInMemory(false);
  const int exit = t.Run([] {
    std::memset(FrameBuffer, kPictureColour, 65536);
    PlaceFlakes();
  });
  EXPECT_EQ(exit, -1);
  for (int f = 1; f <= 200; ++f) EXPECT_EQ(FrameBuffer[320 * FlakeY[f] + FlakeX[f]], kSnowColour);
}

// A column below 0 is a 16-bit value just under 65536; the offset wraps the same way.
TEST(MoveFlake, WrappedColumnsLandWhereThe16BitOffsetSays) {
  struct Case {
    int column, row;
    int firstOffset, lastOffset;  // where the new pixel must lie
  };
  const Case cases[] = {
      {-5, 0, 64000, 65535},          // unshown bytes after the screen
      {-1500, 0, 64000, 65535},       // still unshown
      {-1700, 0, 63000, 63999},       // the bottom rows of the screen
      {-5, 10, 320 * 9, 320 * 12},    // the end of the row above
      {330, 5, 320 * 6, 320 * 9},     // the start of the row below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    TestMachine t;
    t.Run([&] {
      std::memset(FrameBuffer, 0, 65536);
      FlakeX[1] = static_cast<std::uint16_t>(c.column);
      FlakeY[1] = static_cast<std::uint16_t>(c.row);
      MoveFlake(1);
    });
    const auto r = RandomResults(Events(t));
    ASSERT_EQ(r.size(), 2u);
    const int row = c.row + r[0], column = c.column + r[1] - 2;
    const int offset = ((320 * row + column) % 65536 + 65536) % 65536;
    EXPECT_GE(offset, c.firstOffset);
    EXPECT_LE(offset, c.lastOffset);
    EXPECT_EQ(FrameBuffer[offset], kSnowColour);
    EXPECT_EQ(std::count(FrameBuffer, FrameBuffer + 65536, kSnowColour), 1);
    EXPECT_EQ(FlakeX[1], static_cast<std::uint16_t>(column));
  }
}

TEST(MoveFlake, PastRow187RestartsAtTheTopLeavingItsPixelAsPile) {
  TestMachine t;
  t.Run([] {
    std::memset(FrameBuffer, 0, 65536);
    FlakeX[1] = 100;
    FlakeY[1] = 187;
    for (int k = 0; k < 100 && FlakeY[1] != 0; ++k) MoveFlake(1);
    MoveFlake(1);
    MoveFlake(1);
  });
  ASSERT_EQ(std::count(FrameBuffer + 320 * 188, FrameBuffer + 320 * 191, kSnowColour), 1);
  EXPECT_LT(FlakeY[1], 10);
}

// The two random steps of the last MoveFlake, from the trace: (rows down, columns across).
std::pair<int, int> LastSteps(TestMachine& t) {
  const auto r = RandomResults(Events(t));
  EXPECT_GE(r.size(), 2u);
  if (r.size() < 2) return {0, 0};
  return {r[r.size() - 2], r[r.size() - 1] - 2};
}

// A flake erases only snow under it and draws only over black: the picture, the markers and the
// pile it moves through keep their colours.
TEST(MoveFlake, ErasesOnlySnowAndDrawsOnlyOverBlack) {
  struct Case {
    std::uint8_t under, ahead;          // the flake's pixel, and every other pixel
    std::uint8_t underAfter, aheadAfter;  // where the flake was, and where it went
  };
  const Case cases[] = {
      {kSnowColour, 0, 0, kSnowColour},
      {kMarkerColour, 0, kMarkerColour, kSnowColour},
      {kPictureColour, 0, kPictureColour, kSnowColour},
      {kSnowColour, kPictureColour, 0, kPictureColour},
      {kSnowColour, kMarkerColour, 0, kMarkerColour},
      {kSnowColour, kSnowColour, 0, kSnowColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.under) + " under, " + std::to_string(c.ahead) + " ahead");
    // Several flakes, so the table does not hang on one draw that leaves the flake in place.
    int moved = 0;
    for (int flake = 1; flake <= 20; ++flake) {
      TestMachine t;
      const int from = 320 * 100 + 150;
      t.Run([&] {
        std::memset(FrameBuffer, c.ahead, 65536);
        FrameBuffer[from] = c.under;
        FlakeX[flake] = 150;
        FlakeY[flake] = 100;
        for (int k = 0; k < flake; ++k) RandomBelow(7);  // a different draw for each flake
        MoveFlake(flake);
      });
      const auto [down, across] = LastSteps(t);
      const int to = 320 * (100 + down) + 150 + across;
      if (to == from) continue;
      ++moved;
      EXPECT_EQ(FrameBuffer[from], c.underAfter);
      EXPECT_EQ(FrameBuffer[to], c.aheadAfter);
      EXPECT_EQ(FlakeY[flake], 100 + down);
      EXPECT_EQ(FlakeX[flake], 150 + across);
    }
    EXPECT_GT(moved, 10);
  }
}

// A flake placed on rows 188 to 199 is erased there in the first pass, leaves the pixel it draws
// (on rows 200 to 202 in the unshown bytes) as pile, and restarts at row 0.
TEST(MoveFlake, PlacedOnTheBottomRowsErasesItsPixelLeavesTheNextAndRestarts) {
  for (const int row : {188, 195, 199}) {
    SCOPED_TRACE(row);
    TestMachine t;
    const int column = 100;
    t.Run([&] {
      std::memset(FrameBuffer, 0, 65536);
      FlakeX[1] = column;
      FlakeY[1] = static_cast<std::uint16_t>(row);
      FrameBuffer[320 * row + column] = kSnowColour;
      MoveFlake(1);
    });
    const auto [down, across] = LastSteps(t);
    const int pile = 320 * (row + down) + column + across;
    EXPECT_EQ(FlakeY[1], 0);
    EXPECT_EQ(FlakeX[1], column + across);
    EXPECT_EQ(FrameBuffer[pile], kSnowColour);
    EXPECT_EQ(std::count(FrameBuffer, FrameBuffer + 65536, kSnowColour), 1);
    if (row + down >= 200) {
      EXPECT_GE(pile, 64000);
    }
    // The next pass starts from row 0: the pile pixel is not the flake's any more.
    t.Run([] { MoveFlake(1); });
    EXPECT_EQ(FrameBuffer[pile], kSnowColour);
    EXPECT_LT(FlakeY[1], 4);
  }
}

TEST(SnowFill, FillsOnlyBlackPixelsAndTheSecondFillOnlyTheNewTracks) {
  TestMachine t;
  t.Run([] {
    DrawSnowPicture();
    FrameBuffer[64000] = 0;
    SnowFill(0);
  });
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(FrameBuffer[320 * y + x], InBlock(x, y) ? kPictureColour : kSnowColour);
  EXPECT_EQ(FrameBuffer[64000], 0);
  const auto waits = Waits(Events(t));
  EXPECT_EQ(waits.size(), 64000u);
  EXPECT_TRUE(std::all_of(waits.begin(), waits.end(), [](int ms) { return ms == 0; }));

  // Flakes bore black tracks; the second fill closes exactly those.
  const int tracks[] = {0, 319, 320 * 50 + 7, 63999};
  for (const int i : tracks) FrameBuffer[i] = 0;
  FrameBuffer[320 * 90 + 120] = 0;  // inside the picture a black pixel is snow's too
  t.Run([] { SnowFill(0); });
  for (const int i : tracks) EXPECT_EQ(FrameBuffer[i], kSnowColour) << i;
  EXPECT_EQ(FrameBuffer[320 * 90 + 120], kSnowColour);
  EXPECT_EQ(std::count(FrameBuffer, FrameBuffer + 64000, kPictureColour), 60 * 40 - 1);
}

// With a pause the fill is visible: at every retrace the snow covers whole rows from 199 up and
// a left part of the row in progress.
TEST(SnowFill, FillsFromTheBottomRowUpLeftToRight) {
  TestMachine t;
  int samples = 0;
  bool ordered = true;
  t.host().onRetrace = [&](target::Machine& m) {
    const std::uint8_t* fb = m.vga().graphicsMemory();
    bool gap = false;
    for (int y = 199; y >= 0 && ordered; --y)
      for (int x = 0; x < 320; ++x) {
        const bool filled = fb[320 * y + x] == kSnowColour;
        if (!filled) gap = true;
        else if (gap) ordered = false;
      }
    ++samples;
  };
  t.Run([] {
    std::memset(FrameBuffer, 0, 65536);
    SnowFill(1);
  });
  EXPECT_GT(samples, 1000);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(std::count(FrameBuffer, FrameBuffer + 64000, kSnowColour), 64000);
}

std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& plain) { return PackBytes(plain); }

void WriteSnowFiles(const TestMachine& t) {
  auto picture = show_tests::Bytes(64000, [](std::size_t i) { return static_cast<std::uint8_t>(InBlock(i % 320, i / 320) ? kPictureColour : 0); });
  t.dir().Write("Snow.dat", Packed(picture));
  t.dir().Write("Snow.pal", Packed(show_tests::Bytes(768, [](std::size_t i) { return static_cast<std::uint8_t>(i % 64); })));
  t.dir().Write("DATA3", sound_test::SteadyToneModule());  // the kit loads a real module
}

TEST(SnowfallScene, RunsItsStepsInOrderAndStartsTheMusicWhileMusicOn) {
  for (const bool music : {false, true}) {
    SCOPED_TRACE(music);
    TestMachine t;
    WriteSnowFiles(t);
    MusicOn = music;
    OutputDevice = music ? 7 : kNoSoundDevice;
    MixingSpeed = 22050;
    ModuleFileName = "DATA3";
    SkipVolumeSlides = 0;
    SongEndMode = 4;
    t.Type(1.0, "\x1b");
    EXPECT_EQ(t.Run([] { SnowfallScene(); }), -1);
    MusicStop();
    const auto events = Events(t);
    std::vector<std::string> shown;
    for (const auto& e : events)
      if (e.call.rfind("SetColor", 0) != 0 && e.call.rfind("RandomBelow", 0) != 0 &&
          e.call.rfind("WaitMilliseconds", 0) != 0 && e.call.rfind("KeyWaiting", 0) != 0)
        shown.push_back(e.call.substr(0, e.call.find(" ->")));
    std::vector<std::string> expected = {"SeedRandomFromClock", "UnpackFile \"Snow.dat\" \"Picture.dat\"",
                                         "UnpackFile \"Snow.pal\" \"Picture.Pal\"", "LoadPalette \"Picture.pal\"",
                                         "LoadPicture \"Picture.dat\""};
    if (music) {
      expected.push_back("MusicVolume 255 255 255 255");
      expected.push_back("MusicStart 7 22050 0 4 \"DATA3\"");
      expected.push_back("SetExitProcedure");  // an early end from here on stops the music
    }
    expected.push_back("TakeKey");
    shown.erase(std::remove(shown.begin(), shown.end(), "MusicStop"), shown.end());
    EXPECT_EQ(shown, expected);
    // The first fade-out runs before the palette is loaded, the second ends the scene.
    const auto load = show_tests::Find(events, "LoadPalette \"Picture.pal\"");
    EXPECT_EQ(show_tests::WaitTotal(events, 0, load), 930);
    const auto esc = show_tests::Find(events, "TakeKey -> 27");
    EXPECT_EQ(show_tests::WaitTotal(events, esc), 930);
    const auto& dac = t.machine().vga().dac();
    EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
  }
  MusicOn = false;
}

TEST(SnowfallScene, AMusicStartFailureEndsInTextModeWithItsMessageBeforeAnyFlake) {
  TestMachine t;
  WriteSnowFiles(t);
  MusicOn = true;
  OutputDevice = 7;
  MixingSpeed = 22050;
  ModuleFileName = "DATA3";
  const int exit = t.Run([] {
    MusicStart(OutputDevice, MixingSpeed, 0, 4, ModuleFileName);  // a module already plays
    SnowfallScene();
  });
  MusicOn = false;
  EXPECT_EQ(exit, 1);
  ASSERT_FALSE(t.consoleLines.empty());
  EXPECT_EQ(t.consoleLines.back(), "????ERROR????");
  EXPECT_EQ(t.machine().vga().mode(), target::VideoMode::kText80x25);
  const auto events = Events(t);
  EXPECT_EQ(show_tests::Find(events, "SetTextMode"), events.size() - 3);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.call.rfind("RandomBelow", 0) == 0; }), 0);
}

}  // namespace
