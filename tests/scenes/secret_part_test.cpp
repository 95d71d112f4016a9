// The secret part run directly: its messages and file steps, the ramps, the figure, the
// recolouring, the cycling and how it stops, with and without music, and its early ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "data/pictures.h"
#include "display/display.h"
#include "music/music.h"
#include "scenes/secret_part.h"
#include "secret_part_test_files.h"
#include "show/trace_events.h"

using secret_part_tests::SecretFiles;
using secret_part_tests::UseSettings;
using secret_part_tests::WriteSecretFiles;
using show_tests::AsColorWrite;
using show_tests::ColorWrite;
using show_tests::Event;
using show_tests::Events;
using show_tests::Find;
using testing_support::Seconds;
using testing_support::TestMachine;

namespace {

// The waits before the cycling add up to about 27.1 s: 8.9 for the ramps up, 0.4 for the figure,
// 8.0 for the recolouring, 8.8 for the ramps down and 0.9 for the fade. So a key at 30.0 s falls
// in the second pass, and an event 1 s after this constant still falls in the first.
constexpr double kCyclingStartsBy = 28.0;  // emulated seconds; the cycling runs 2.2 s a pass

// Returns the program's exit code. Run plays the whole part, so keys, breaks and retrace hooks
// have to be set on the machine before this call. Files and settings come first because MusicInit
// and SecretPart read them.
int RunSecretPart(TestMachine& t, bool music, SecretFiles files = {}) {
  WriteSecretFiles(t.dir(), files);
  UseSettings(music);
  return t.Run([] {
    MusicInit();
    SecretPart();
  });
}

// Takes the half-open range from..to. A `to` beyond the trace gives a shorter list, which then
// fails the caller's comparison instead of reading out of bounds.
std::vector<std::string> Calls(const std::vector<Event>& events, std::size_t from, std::size_t to) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < to && i < events.size(); ++i) out.push_back(events[i].call);
  return out;
}

// Cuts the trace down to file, mode, music and ending calls, matched by prefix. SetColor is kept
// out although it starts with "Set", since its thousands of writes would bury the order being
// checked; waits, key calls and console lines drop out too.
std::vector<std::string> FileAndModeCalls(TestMachine& t) {
  std::vector<std::string> out;
  for (const auto& c : t.TraceCalls())
    if (c.rfind("Unpack", 0) == 0 || c.rfind("Load", 0) == 0 || c.rfind("Delete", 0) == 0 ||
        (c.rfind("Set", 0) == 0 && c.rfind("SetColor", 0) != 0) || c.rfind("Music", 0) == 0 ||
        c.rfind("End", 0) == 0 || c.rfind("Exit", 0) == 0 || c.rfind("Fatal", 0) == 0)
      out.push_back(c);
  return out;
}

// Must match the trace's text exactly, because the ramps are compared as strings: Grey(16, 43) is
// "SetColor 16 43 43 43".
std::string Grey(int entry, int level) {
  return "SetColor " + std::to_string(entry) + " " + std::to_string(level) + " " + std::to_string(level) + " " +
         std::to_string(level);
}

// The key at 0.1 s answers the prompt but stays in the keyboard queue until step 11 takes it; the
// one at 30.0 s ends the cycling. Without the second key nothing in this run would stop the
// passes.
TEST(SecretPart, WithoutMusicRunsItsStepsInOrderAndLeavesNoTemporaryFile) {
  TestMachine t;
  t.Tap(0.1, "x");
  t.Tap(30.0, "y");
  EXPECT_EQ(RunSecretPart(t, false), 0);
  EXPECT_EQ(t.consoleLines,
            (std::vector<std::string>{"WARNING!!! This secretpart maybe dangerous to your health...",
                                      "Press CTRL-BREAK to stop your trip, or just any key to continue!",
                                      "Hope diz part has no side effects...", "",
                                      "Destroying your H.D.D. Please wait several hours...",
                                      "  Wasn't it just amazing?? NOT! Diz part is made just for fun...",
                                      "   So... Don't care about it... We hope ya have merry x-mas...",
                                      "    Secret part is tested on animals... So it's not bugfree.."}));
  // Both pictures are unpacked to the same two temporary names, the second over the first, so two
  // deletes are enough for four unpacked files.
  EXPECT_EQ(FileAndModeCalls(t),
            (std::vector<std::string>{"MusicInit", "UnpackFile \"Zeviz1.dat\" \"Picture.Dat\"",
                                      "UnpackFile \"Zeviz1.Pal\" \"Picture.Pal\"", "SetGraphicsMode",
                                      "LoadPalette \"Picture.Pal\"", "LoadPicture \"Picture.Dat\"",
                                      "UnpackFile \"Zeviz2.Dat\" \"Picture.Dat\"",
                                      "UnpackFile \"Zeviz2.Pal\" \"Picture.Pal\"", "LoadPalette \"Picture.Pal\"",
                                      "LoadPicture \"Picture.Dat\"",
                                      "DeleteFile \"Picture.Dat\"", "DeleteFile \"Picture.Pal\"", "SetTextMode",
                                      "EndProgram 0"}));
  EXPECT_FALSE(t.dir().Exists("Picture.Dat"));
  EXPECT_FALSE(t.dir().Exists("Picture.Pal"));
  EXPECT_TRUE(t.machine().keyboard().keyWaiting()) << "the key that ended the cycling is never taken";

  // The second picture's palette: entry 1 goes black before the picture is read.
  const auto events = Events(t);
  // The same LoadPalette text occurs twice, so the search starts at the second palette's
  // unpacking; from the beginning it would find the first picture's load.
  const std::size_t secondPalette = Find(events, "LoadPalette \"Picture.Pal\"", Find(events, "UnpackFile \"Zeviz2.Pal\" \"Picture.Pal\""));
  // The offset 257 steps over the load itself and 256 further events, one for each palette entry.
  EXPECT_EQ(events[secondPalette + 257].call, "SetColor 1 0 0 0");
  EXPECT_EQ(events[secondPalette + 258].call, "LoadPicture \"Picture.Dat\"");
  // Step 11 takes the key of step 2 before the cycling.
  EXPECT_EQ(events[secondPalette + 259].call, "KeyWaiting -> 1");
  // 120 is the character code of "x", which shows that the key taken here is the one from the
  // prompt and not the later "y".
  EXPECT_EQ(events[secondPalette + 260].call, "TakeKey -> 120");
}

// Rebuilds the exact event list of each phase and compares it with the trace between two
// landmarks, so an extra, missing or reordered call fails as well as a wrong level.
TEST(SecretPart, RampsUpTo59MinusEntryAndDownToGreyOne) {
  TestMachine t;
  t.Tap(0.1, "x");
  t.Tap(30.0, "y");
  EXPECT_EQ(RunSecretPart(t, false), 0);
  const auto events = Events(t);
  // Starts at the event right after the first picture's load: no other call may come between it
  // and the first ramp write.
  const std::size_t up = Find(events, "LoadPicture \"Picture.Dat\"") + 1;
  const std::size_t figure = Find(events, "WaitMilliseconds 20", up);
  std::vector<std::string> expectedUp;
  for (int e = 16; e <= 31; ++e) {
    for (int level = 0; level < 60 - e; ++level) {
      expectedUp.push_back(Grey(e, level));
      expectedUp.push_back("WaitMilliseconds 15");
    }
    // A pause after each entry, on top of the wait after its last level. The ramps down have no
    // such pause.
    expectedUp.push_back("WaitMilliseconds 10");
  }
  // Checks the expectation itself: entry 16 has 44 levels (0 to 43) and entry 31 has 29 (0 to 28),
  // together 584. Each level gives a write and a wait, and the 16 entries add one pause each.
  EXPECT_EQ(expectedUp.size(), 2u * 584u + 16u);
  EXPECT_EQ(Calls(events, up, figure), expectedUp);
  // Counting back from the figure's first wait come the 10 ms pause, the 15 ms wait and then the
  // last write, entry 31 at 59 - 31 = 28.
  EXPECT_EQ(events[figure - 3].call, Grey(31, 28));

  const std::size_t down = Find(events, "WaitMilliseconds 1", figure);
  EXPECT_EQ(Calls(events, figure, down), std::vector<std::string>(21, "WaitMilliseconds 20")) << "one per figure pixel";
  // One wait for each offset from 32000 to 40000, both ends included, which makes 8001 and not
  // 8000.
  const std::size_t downStart = down + 8001;
  ASSERT_EQ(Calls(events, down, downStart), std::vector<std::string>(8001, "WaitMilliseconds 1"));
  const std::size_t second = Find(events, "UnpackFile \"Zeviz2.Dat\" \"Picture.Dat\"", downStart);
  std::vector<std::string> expectedDown;
  // Each entry starts at 60 - e, one above the level its ramp up ended on, and stops at 1 instead
  // of black: entry 16 goes from 44 to 1. The entries therefore stay at grey 1 afterwards.
  for (int e = 16; e <= 31; ++e)
    for (int level = 60 - e; level >= 1; --level) {
      expectedDown.push_back(Grey(e, level));
      expectedDown.push_back("WaitMilliseconds 15");
    }
  EXPECT_EQ(Calls(events, downStart, second), expectedDown);
}

// Pixel writes leave no trace events, so the screen is sampled at each retrace and the samples are
// matched with the trace by time.
TEST(SecretPart, DrawsTheFigurePixelByPixelAndRecoloursOnlyInsideTheRange) {
  TestMachine t;
  struct Sample {
    target::Nanoseconds at;
    std::vector<std::uint8_t> probes;
  };
  // Pairs of column and row in drawing order, which the check on first frames relies on. The first
  // is offset 160 * 320 + 136 = 51336; rows 160 to 168 all lie beyond the recoloured offsets, so
  // the two effects don't disturb each other's probes.
  constexpr std::uint16_t kFigure[21][2] = {{136, 160}, {137, 160}, {138, 160}, {139, 160}, {139, 161}, {139, 162},
                                            {139, 163}, {138, 163}, {137, 163}, {136, 163}, {135, 160}, {135, 161},
                                            {135, 162}, {135, 163}, {135, 164}, {135, 165}, {135, 166}, {135, 167},
                                            {135, 168}, {134, 167}, {136, 167}};
  std::vector<Sample> samples;
  // Each sample holds 28 probes: indexes 0 to 20 are the figure, 21 to 26 the colour-2 offsets and
  // 27 the other colour. The checks below skip the figure with `begin() + 21`.
  t.host().onRetrace = [&](target::Machine& m) {
    Sample s{m.nowNs(), {}};
    for (const auto& p : kFigure) s.probes.push_back(FrameBuffer[p[1] * 320 + p[0]]);
    for (const std::uint16_t o : secret_part_tests::kColourTwoOffsets) s.probes.push_back(FrameBuffer[o]);
    s.probes.push_back(FrameBuffer[secret_part_tests::kOtherColourOffset]);
    samples.push_back(std::move(s));
  };
  t.Tap(0.1, "x");
  t.Tap(30.0, "y");
  EXPECT_EQ(RunSecretPart(t, false), 0);
  const auto events = Events(t);
  const std::size_t firstFigureWait = Find(events, "WaitMilliseconds 20");
  const std::size_t recolour = Find(events, "WaitMilliseconds 1", firstFigureWait);
  const std::size_t second = Find(events, "UnpackFile \"Zeviz2.Dat\" \"Picture.Dat\"");
  // Events are stamped in microseconds and samples in nanoseconds, hence the factor.
  const target::Nanoseconds recolourStart = events[recolour].microseconds * 1000;
  const target::Nanoseconds secondAt = events[second].microseconds * 1000;

  // The first frame each figure pixel shows in colour 27: in the listed order, one per frame.
  std::vector<std::size_t> firstShown(21, samples.size());
  // samples.size() stands for "not seen yet", so only the first sample with colour 27 is recorded
  // for a pixel.
  for (std::size_t s = 0; s < samples.size(); ++s)
    for (std::size_t p = 0; p < 21; ++p)
      if (firstShown[p] == samples.size() && samples[s].probes[p] == 27) firstShown[p] = s;
  // The 20 ms wait after each pixel leaves room for a retrace before the next one, so two pixels
  // may not share a first frame.
  for (std::size_t p = 1; p < 21; ++p) EXPECT_GT(firstShown[p], firstShown[p - 1]) << "pixel " << p;
  // Needed besides the rising order: a last pixel that was never drawn would keep samples.size()
  // and still count as later than the one before.
  EXPECT_LT(firstShown[20], samples.size());

  // Offsets become colour 15 at 1 ms each from the start of the recolouring.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), [&](const Sample& s) { return s.at < secondAt; });
  ASSERT_NE(last, samples.rend());
  const std::vector<std::uint8_t> after(last->probes.begin() + 21, last->probes.end());
  // Offsets 31999 and 40001 lie just outside the range and keep colour 2, while 32000 and 40000
  // are its ends and change. Offset 35000 is inside but keeps 5, since only colour 2 is replaced.
  EXPECT_EQ(after, (std::vector<std::uint8_t>{2, 15, 15, 15, 15, 2, 5}));
  // After 4 s at 1 ms an offset the recolouring has come to about 36000: 33000 has changed, 39000
  // has not.
  const auto midway = std::find_if(samples.begin(), samples.end(),
                                   [&](const Sample& s) { return s.at > recolourStart + Seconds(4.0); });
  ASSERT_NE(midway, samples.end());
  EXPECT_EQ(std::vector<std::uint8_t>(midway->probes.begin() + 21, midway->probes.end()),
            (std::vector<std::uint8_t>{2, 15, 15, 2, 2, 2, 5}));
}

// The fade's top level of a component with 30 steps: 8.8 fixed point, truncated twice.
int FadeTop(int component) { return (component * 256 / 30 * 30) >> 8; }

// The fade runs after the second palette has replaced Picture.Pal on disk but before it is loaded.
// Its colours must therefore come from the first palette as read earlier, neither from the file
// nor from the entries the ramps changed.
TEST(SecretPart, SecondPictureFadesOutFromTheFirstPicturesFileColours) {
  TestMachine t;
  t.Tap(0.1, "x");
  t.Tap(30.0, "y");
  EXPECT_EQ(RunSecretPart(t, false), 0);
  const auto events = Events(t);
  const std::size_t unpacked = Find(events, "UnpackFile \"Zeviz2.Pal\" \"Picture.Pal\"");
  const std::size_t load = Find(events, "LoadPalette \"Picture.Pal\"", unpacked);
  ASSERT_LT(load, events.size());
  int waits = 0;
  std::vector<ColorWrite> writes;
  // Between unpacking and loading only colour writes and 30 ms waits are accepted; any other call
  // is reported by name.
  for (std::size_t i = unpacked + 1; i < load; ++i) {
    if (const auto w = AsColorWrite(events[i].call)) writes.push_back(*w);
    else if (events[i].call == "WaitMilliseconds 30") ++waits;
    else ADD_FAILURE() << events[i].call;
  }
  // 30 steps down plus the starting level make 31 rounds, each one wait and 256 writes.
  EXPECT_EQ(waits, 31);
  ASSERT_EQ(writes.size(), 31u * 256u);
  EXPECT_EQ(events[unpacked + 1].call, "WaitMilliseconds 30") << "the fade waits before its first write";
  // Its first step shows the first file's colours, also in 16..31, which the ramps left at grey 1.
  for (int e = 0; e < 256; ++e) {
    // The first 256 writes are the first round, in entry order. The two truncations can cost one
    // level: entry 1 has red 9 in the file, 9 * 256 / 30 = 76, and 76 * 30 >> 8 gives 8.
    const ColorWrite& w = writes[static_cast<std::size_t>(e)];
    ASSERT_EQ(w.index, e);
    EXPECT_EQ(w.red, FadeTop(secret_part_tests::FirstPaletteByte(3 * e))) << e;
    EXPECT_EQ(w.green, FadeTop(secret_part_tests::FirstPaletteByte(3 * e + 1))) << e;
    EXPECT_EQ(w.blue, FadeTop(secret_part_tests::FirstPaletteByte(3 * e + 2))) << e;
  }
  // The components are not negative, so a sum of 0 means that all three are 0: the last round is
  // black.
  for (std::size_t k = writes.size() - 256; k < writes.size(); ++k)
    EXPECT_EQ(writes[k].red + writes[k].green + writes[k].blue, 0) << writes[k].index;
}

// The second picture holds only values 16 to 48, so each pixel counted in colour 15 at this stage
// was put there by the wipe.
TEST(SecretPart, EndsWithAWipeInColour15BeforeTheDeletes) {
  TestMachine t;
  struct Shown {
    std::int64_t microseconds;
    int inColour15;
  };
  std::vector<Shown> shown;
  t.host().onRetrace = [&](target::Machine& m) {
    const int n = static_cast<int>(std::count(FrameBuffer, FrameBuffer + 64000, std::uint8_t{15}));
    shown.push_back({m.nowNs() / 1000, n});
  };
  t.Tap(0.1, "x");
  t.Tap(30.0, "y");
  EXPECT_EQ(RunSecretPart(t, false), 0);
  const auto events = Events(t);
  const std::size_t deleted = Find(events, "DeleteFile \"Picture.Dat\"");
  ASSERT_LT(deleted, events.size());
  // Walks back from the first delete to the key check that ended the cycling, the last one that
  // answered 1. An earlier such check exists at step 11, so a search from the front would stop too
  // soon.
  std::size_t ended = deleted;
  while (ended > 0 && events[ended].call != "KeyWaiting -> 1") --ended;
  // The wipe is visible in the trace only as its waits: 40 of 50 ms, 2 s in all.
  EXPECT_EQ(Calls(events, ended + 1, deleted), std::vector<std::string>(40, "WaitMilliseconds 50"));

  const std::int64_t from = events[ended].microseconds, to = events[deleted].microseconds;
  std::vector<int> during;
  for (const Shown& s : shown)
    if (s.microseconds > from && s.microseconds <= to) during.push_back(s.inColour15);
  // Guards front() and back() below against an empty list, and makes sure there are enough frames
  // to show gradual growth.
  ASSERT_GT(during.size(), 100u);
  EXPECT_LT(during.front(), 64000);
  // Sorted counts mean that no pixel total ever shrinks from one frame to the next, while equal
  // neighbours are allowed for frames that fall within one wait.
  EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
  EXPECT_EQ(during.back(), 64000);
}

// Runs a single pass directly, with the palette placed in WorkPalette by hand, so that no
// pictures, keys or graphics mode are needed.
TEST(CyclePass, Makes2178WritesEachFollowedByAWaitWithEntries16And48Swapped) {
  TestMachine t;
  for (int i = 0; i < 768; ++i) WorkPalette[i] = secret_part_tests::SecondPaletteByte(i);
  t.Run([] { CyclePass(); });
  const auto events = Events(t);
  // Each half writes 33 entries for 33 values of j, 1089 writes; two halves make 2178, and each
  // write has its wait.
  ASSERT_EQ(events.size(), 2u * 2178u);
  auto fileColour = [](int entry) {
    return std::to_string(WorkPalette[3 * entry]) + " " + std::to_string(WorkPalette[3 * entry + 1]) + " " +
           std::to_string(WorkPalette[3 * entry + 2]);
  };
  std::vector<std::string> expected;
  // Entry i shows the colour of entry i + j, except that 16 and 48 take each other's colour
  // whatever j is. The highest source is 47 + 48 = 95, well inside the 256 entries.
  auto write = [&](int i, int j) {
    const int from = i == 16 ? 48 : i == 48 ? 16 : i + j;
    expected.push_back("SetColor " + std::to_string(i) + " " + fileColour(from));
    expected.push_back("WaitMilliseconds 1");
  };
  for (int j = 16; j <= 48; ++j)
    for (int i = 16; i <= 48; ++i) write(i, j);
  // The second half runs both loops backwards, so it starts with entry 48 at j = 48.
  for (int j = 48; j >= 16; --j)
    for (int i = 48; i >= 16; --i) write(i, j);
  EXPECT_EQ(Calls(events, 0, events.size()), expected);
  // Four values worked out by hand, independent of the lambda above. The second half begins at
  // event 2 * 1089 = 2178, and its second write is entry 47 from 47 + 48 = 95.
  EXPECT_EQ(events[0].call, "SetColor 16 " + fileColour(48));
  EXPECT_EQ(events[2].call, "SetColor 17 " + fileColour(33));
  EXPECT_EQ(events[2178].call, "SetColor 48 " + fileColour(16));
  EXPECT_EQ(events[2180].call, "SetColor 47 " + fileColour(95));
}

// Step 11 takes just one key. Whatever is still queued then ends the cycling, but only after a
// complete pass, because the keyboard is not consulted in the middle of one.
TEST(SecretPart, CyclingStopsAfterOnePassWhenAKeyIsLeftOverFromStep2) {
  struct Case {
    const char* name;
    std::function<void(TestMachine&)> keys;
    int passes;
  };
  // The "up" key puts two codes in the queue, so taking one leaves the other behind and the result
  // is the same as with two separate keys.
  const Case cases[] = {
      {"one key, then one during the second pass", [](TestMachine& t) { t.Tap(0.1, "x"); t.Tap(30.0, "y"); }, 2},
      {"two keys at the prompt", [](TestMachine& t) { t.Type(0.1, "xy"); }, 1},
      {"a two-part key at the prompt", [](TestMachine& t) { t.Tap(0.1, "up"); }, 1},
  };
  for (const auto& c : cases) {
    TestMachine t;
    c.keys(t);
    EXPECT_EQ(RunSecretPart(t, false), 0) << c.name;
    const auto events = Events(t);
    // Counting starts at the second picture's load, which leaves out the writes to entry 16 made
    // by the ramps, the fade and the palette loads.
    const std::size_t cycling = Find(events, "LoadPicture \"Picture.Dat\"", Find(events, "UnpackFile \"Zeviz2.Pal\" \"Picture.Pal\""));
    int entry16 = 0;
    for (std::size_t i = cycling; i < events.size(); ++i)
      if (const auto w = AsColorWrite(events[i].call); w && w->index == 16) ++entry16;
    // Entry 16 is written once for each of the 33 values of j in both halves, 66 times a pass, so
    // the count gives the number of passes and shows that none was cut short.
    EXPECT_EQ(entry16, 66 * c.passes) << c.name;
    EXPECT_TRUE(t.machine().keyboard().keyWaiting()) << c.name;
  }
}

// The exit procedure is set only once the music has started and is removed before the closing
// MusicStop, so a normal end stops the music exactly once.
TEST(SecretPart, WithMusicStartsItAfterTheFirstPictureAndStopsItLast) {
  TestMachine t;
  t.Tap(0.1, "x");
  t.Tap(30.0, "y");
  EXPECT_EQ(RunSecretPart(t, true), 0);
  auto calls = FileAndModeCalls(t);
  // The order of unpacking and deleting is covered by the run without music, so those calls are
  // dropped to keep the list to music and modes.
  calls.erase(std::remove_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Unpack", 0) == 0 || c.rfind("Delete", 0) == 0; }),
              calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"MusicInit", "SetGraphicsMode", "LoadPalette \"Picture.Pal\"",
                                             "LoadPicture \"Picture.Dat\"", "MusicVolume 255 255 255 255",
                                             "MusicStart 7 22050 0 4 \"DATA3\" -> 0", "SetExitProcedure",
                                             "LoadPalette \"Picture.Pal\"", "LoadPicture \"Picture.Dat\"",
                                             "SetTextMode", "SetExitProcedure none", "MusicStop", "EndProgram 0"}));
  EXPECT_FALSE(t.dir().Exists("Picture.Dat"));
  EXPECT_FALSE(t.dir().Exists("Picture.Pal"));
}

// Before the music plays there is nothing to stop; the files already unpacked stay.
TEST(SecretPart, EndsBeforeTheMusicPlaysStopNoMusic) {
  struct Case {
    const char* name;
    SecretFiles files;
    int exitCode;
    const char* lastLine;  // the console's
    bool filesLeft;
    bool musicCalled;  // MusicVolume and MusicStart
  };
  // A module that fails to start is reported by the program's own message with exit code 1, when
  // both temporary files already exist. A missing first picture is run-time error 2 at the first
  // unpacking, before either file is made or the music is touched.
  const Case cases[] = {
      {"the music cannot start", {.module = false}, 1, "Error in music file!", true, true},
      {"the first picture is missing", {.firstPicture = false}, 2, nullptr, false, false},
  };
  for (const auto& c : cases) {
    TestMachine t;
    t.Tap(0.1, "x");
    EXPECT_EQ(RunSecretPart(t, true, c.files), c.exitCode) << c.name;
    ASSERT_FALSE(t.consoleLines.empty()) << c.name;
    // The run-time error line goes on with an address, so only its beginning is compared.
    if (c.lastLine) EXPECT_EQ(t.consoleLines.back(), c.lastLine) << c.name;
    else EXPECT_EQ(t.consoleLines.back().rfind("Runtime error 002 at ", 0), 0u) << t.consoleLines.back();
    EXPECT_EQ(t.dir().Exists("Picture.Dat"), c.filesLeft) << c.name;
    EXPECT_EQ(t.dir().Exists("Picture.Pal"), c.filesLeft) << c.name;
    // The prefix also covers ExitProcedure: neither end comes late enough for the procedure to be
    // in place.
    EXPECT_TRUE(t.TraceCalls("Exit").empty()) << c.name;
    EXPECT_TRUE(t.TraceCalls("MusicStop").empty()) << c.name;
    // The volume is set before the start is tried, so a failed start still leaves one call of
    // each.
    EXPECT_EQ(t.TraceCalls("MusicVolume").size(), c.musicCalled ? 1u : 0u) << c.name;
    EXPECT_EQ(t.TraceCalls("MusicStart").size(), c.musicCalled ? 1u : 0u) << c.name;
  }
}

// The break arrives while the prompt waits and takes effect at the next console write. That call
// is traced, but "^C" and not its text is the last thing on the console.
TEST(SecretPart, BreakAtThePromptEndsAtTheFirstLineOfStep3WithNothingUnpacked) {
  TestMachine t;
  t.input().Add({Seconds(0.1), target::InputEvent::Kind::kBreak});
  EXPECT_EQ(RunSecretPart(t, true), 255);
  const auto calls = t.TraceCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back(), "ConsoleWriteLine \"Hope diz part has no side effects...\"");
  EXPECT_TRUE(t.TraceCalls("Unpack").empty());
  EXPECT_TRUE(t.TraceCalls("MusicStart").empty());
  EXPECT_FALSE(t.dir().Exists("Picture.Dat"));
  EXPECT_EQ(t.consoleLines.back(), "^C");
}

// Once the music plays, every early end stops it first; none cleans up the temporary files.
TEST(SecretPart, LaterBreaksAndFileFailuresStopTheMusicFirst) {
  struct Case {
    const char* name;
    double breakAt;  // 0: none
    SecretFiles files;
    bool paletteReadOnly;  // made read-only once the cycling runs, then a key ends the cycling
    int exitCode;
    const char* endsAfter;  // the call that noticed the end
    bool datLeft, palLeft;
  };
  // The ramps make no call that notices a break, so one at 5 s has to wait for step 11. In the
  // second case no key is sent for the cycling, yet the run gets past it and both deletes before
  // the closing lines end it. In the last, Picture.Dat is already gone when the second delete
  // fails with error 5.
  const Case cases[] = {
      {"break during the ramps, seen at step 11", 5.0, {}, false, 255, "KeyWaiting -> 1", true, true},
      {"break during the cycling, seen at the closing lines", kCyclingStartsBy + 1.0, {}, false, 255,
       "ConsoleWriteLine \"  Wasn't it just amazing?? NOT! Diz part is made just for fun...\"", false, false},
      {"second picture missing", 0.0, {.secondPicture = false}, false, 2,
       "UnpackFile \"Zeviz2.Dat\" \"Picture.Dat\"", true, true},
      {"the palette's delete refused", 0.0, {}, true, 5, "DeleteFile \"Picture.Pal\"", false, true},
  };
  for (const auto& c : cases) {
    TestMachine t;
    t.Tap(0.1, "x");
    if (c.breakAt > 0) t.input().Add({Seconds(c.breakAt), target::InputEvent::Kind::kBreak});
    if (c.paletteReadOnly) {
      t.Tap(kCyclingStartsBy + 1.0, "y");
      // The file can't be protected from the start, because the part still has to unpack both
      // palettes into it. The hook waits until the cycling has begun, and `done`, kept in the
      // mutable lambda, makes the change happen once.
      t.host().onRetrace = [&t, done = false](target::Machine& m) mutable {
        if (done || m.nowNs() < Seconds(kCyclingStartsBy)) return;
        std::filesystem::permissions(t.dir().path() / "Picture.Pal", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        done = true;
      };
    }
    EXPECT_EQ(RunSecretPart(t, true, c.files), c.exitCode) << c.name;
    const auto calls = t.TraceCalls();
    const auto exit = std::find(calls.begin(), calls.end(), "ExitProcedure");
    ASSERT_NE(exit, calls.end()) << c.name;
    // The neighbours of ExitProcedure in the trace tell both halves of the rule: the call before
    // it is where the end was noticed, the one after it is the first thing the procedure does.
    EXPECT_EQ(*(exit - 1), c.endsAfter) << c.name;
    EXPECT_EQ(*(exit + 1), "MusicStop") << c.name;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MusicStop"), 1) << c.name;
    EXPECT_EQ(t.dir().Exists("Picture.Dat"), c.datLeft) << c.name;
    EXPECT_EQ(t.dir().Exists("Picture.Pal"), c.palLeft) << c.name;
  }
}

}  // namespace
