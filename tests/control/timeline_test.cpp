// The intro timeline: the keyword test, the order of its steps, what it leaves on disk and on
// screen, and where a missing data file stops it.
#include <gtest/gtest.h>

#include <algorithm>

#include "control/settings.h"
#include "control/timeline.h"
#include "data/pictures.h"
#include "display/display.h"
#include "show/data_set.h"
#include "show/trace_events.h"
#include "target/runner/script.h"
#include "target/services/kit/kit.h"

using show_tests::Events;
using testing_support::TestMachine;

namespace {

bool Has(const std::vector<show_tests::Event>& events, const std::string& call) {
  return show_tests::Find(events, call) < events.size();
}

TEST(IntroTimeline, OnlyTheKeywordInAnyCaseAsTheFirstParameterRunsTheSecretPart) {
  struct Case {
    std::vector<std::string> parameters;
    bool secret;
  };
  const Case cases[] = {
      {{"WHIM"}, true}, {{"whim"}, true},  {{"wHiM"}, true},   {{"WhIm", "show"}, true},
      {{}, false},      {{""}, false},     {{"WHIMS"}, false}, {{"WHI"}, false},
      {{" WHIM"}, false}, {{"show", "WHIM"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.empty() ? "(none)" : c.parameters.front());
    target::MachineConfig config;
    config.parameters = c.parameters;
    TestMachine t(config);  // an empty directory: the show stops at its first file
    MusicOn = false;
    const int exit = t.Run([] { IntroTimeline(); });
    const auto events = Events(t);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().call, "ClearConsole");
    const bool loading = Has(events, "ConsoleWriteLine \"Decopressing and loading data... Please wait...\"");
    EXPECT_EQ(loading, !c.secret);
    EXPECT_EQ(Has(events, "UnpackFile \"DATA1\" \"Picture.Dat\""), !c.secret);
    EXPECT_FALSE(Has(events, "SaveTextPalette"));
    if (!c.secret) {
      EXPECT_EQ(exit, 2);
      EXPECT_EQ(t.consoleLines.front(), "Decopressing and loading data... Please wait...");
    }
  }
}

// Runs the timeline in-process on a fresh data set with the example script's keys, silent or
// with the music on the Sound Blaster row.
struct TimelineRun {
  TestMachine t;
  std::map<std::string, std::uint64_t> dataBefore;
  explicit TimelineRun(const std::string& removeFile = "", bool music = false) {
    if (!show_tests::MakeDataSet(t.dir().path())) ADD_FAILURE() << "makedata failed";
    if (!removeFile.empty()) std::filesystem::remove(t.dir().path() / removeFile);
    dataBefore = show_tests::Checksums(t.dir().path());
    std::string error;
    auto script = target::ParseScript(show_tests::ReadText(std::string(XMAS93_SOURCE_DIR) + "/examples/show.txt"), error);
    if (!script) ADD_FAILURE() << error;
    else t.input() = std::move(script->input);
    MusicOn = music;
    OutputDevice = music ? 7 : 255;
    MixingSpeed = 22050;
    ModuleFileName = "DATA3";
    SkipVolumeSlides = 0;
    SongEndMode = 4;
  }
  ~TimelineRun() { MusicOn = false; }
};

TEST(IntroTimeline, RunsItsStepsInOrderAndLeavesTextModeWithTheSavedPalette) {
  TimelineRun run;
  TestMachine& t = run.t;
  // Between the title and the snowfall the test writes past the screen: the clear must reach
  // offset 64000 and stop there.
  bool poked = false, captured = false;
  std::vector<std::uint8_t> afterClear;
  t.host().onRetrace = [&](target::Machine& m) {
    const auto& lines = m.trace().lines();
    if (lines.empty()) return;
    const std::string& last = lines.back().call;
    std::uint8_t* fb = m.vga().graphicsMemory();
    if (!poked && last == "WaitMilliseconds 4000") {
      fb[64000] = 0x55;
      fb[64001] = 0x66;
      fb[123] = 0x77;
      poked = true;
    }
    // The snowfall's first fade waits before its first write: the screen is as the clear left it.
    if (poked && !captured && lines.size() >= 2 && last == "WaitMilliseconds 30" &&
        lines[lines.size() - 2].call.rfind("UnpackFile \"Snow.pal\"", 0) == 0) {
      afterClear.assign(fb, fb + 64002);
      captured = true;
    }
  };
  const target::DacTable textPalette = t.machine().vga().dac();
  EXPECT_EQ(t.Run([] { IntroTimeline(); }), -1);

  ASSERT_TRUE(captured);
  EXPECT_TRUE(std::all_of(afterClear.begin(), afterClear.begin() + 64001, [](std::uint8_t v) { return v == 0; }));
  EXPECT_EQ(afterClear[64001], 0x66);

  EXPECT_TRUE(show_tests::TemporaryFilesIn(t.dir().path()).empty());
  EXPECT_EQ(show_tests::Checksums(t.dir().path()), run.dataBefore);
  EXPECT_EQ(t.machine().vga().mode(), target::VideoMode::kText80x25);
  // The palette before graphics mode: the start's, with what was set in text mode before it
  // was saved (the scroller's text colour).
  target::DacTable beforeGraphics = textPalette;
  const auto all = Events(t);
  for (std::size_t k = 0; k < show_tests::Find(all, "SaveTextPalette"); ++k)
    if (const auto w = show_tests::AsColorWrite(all[k].call)) {
      beforeGraphics[3 * w->index] = static_cast<std::uint8_t>(w->red & 63);
      beforeGraphics[3 * w->index + 1] = static_cast<std::uint8_t>(w->green & 63);
      beforeGraphics[3 * w->index + 2] = static_cast<std::uint8_t>(w->blue & 63);
    }
  EXPECT_EQ(t.machine().vga().dac(), beforeGraphics);
  EXPECT_TRUE(std::equal(SavedTextPalette, SavedTextPalette + 768, beforeGraphics.begin()));

  // The timeline's own steps, without what the main scene does between the 10-second picture
  // and the final block wipe.
  std::vector<std::string> steps;
  bool inMainScene = false;
  for (const auto& e : Events(t)) {
    const std::string& c = e.call;
    if (c == "WaitMilliseconds 10000") inMainScene = true;
    if (c.rfind("LoadPalette \"\xE1\"", 0) == 0) inMainScene = false;
    if (inMainScene && c != "WaitMilliseconds 10000") continue;
    for (const char* prefix : {"UnpackFile", "LoadPicture", "LoadPalette", "DeleteFile", "SaveTextPalette",
                               "SetGraphicsMode", "SetTextMode", "RestoreTextPalette", "ConsoleWriteLine",
                               "WaitMilliseconds 10000", "WaitMilliseconds 4000"})
      if (c.rfind(prefix, 0) == 0) steps.push_back(c);
  }
  const std::vector<std::string> expected = {
      "ConsoleWriteLine \"Decopressing and loading data... Please wait...\"",
      "UnpackFile \"DATA1\" \"Picture.Dat\"", "UnpackFile \"DATA2\" \"Picture2.Dat\"", "SaveTextPalette",
      "SetGraphicsMode", "LoadPicture \"Picture.Dat\"", "LoadPicture \"Picture2.Dat\"",
      "UnpackFile \"1ST.DAT\" \"Picture.Dat\"", "UnpackFile \"1ST.PAL\" \"Picture2.Dat\"",
      "LoadPalette \"Picture2.Dat\"", "LoadPicture \"Picture.Dat\"", "WaitMilliseconds 4000",
      "UnpackFile \"Snow.dat\" \"Picture.dat\"", "UnpackFile \"Snow.pal\" \"Picture.Pal\"",
      "LoadPalette \"Picture.pal\"", "LoadPicture \"Picture.dat\"",
      "UnpackFile \"ZEVIZ3.Dat\" \"Picture.Dat\"", "UnpackFile \"ZEVIZ3.Pal\" \"Picture.Pal\"",
      "LoadPalette \"Picture.Pal\"", "LoadPicture \"Picture.Dat\"", "WaitMilliseconds 10000",
      "LoadPalette \"\xE1\"", "LoadPicture \"Zeviz4.Dat\"", "LoadPalette \"\xE4\"", "LoadPicture \"Zeviz5.Dat\"",
      "DeleteFile \"Picture.Dat\"", "DeleteFile \"Picture2.Dat\"", "DeleteFile \"Picture.Pal\"",
      "SetTextMode", "RestoreTextPalette"};
  EXPECT_EQ(steps, expected);
  // The wipe before the greeting: 160 blocks of 20 with 20 ms after each.
  const auto events = Events(t);
  const auto greeting = show_tests::Find(events, "LoadPalette \"\xE1\"");
  ASSERT_GE(greeting, 160u);
  for (std::size_t k = greeting - 160; k < greeting; ++k) ASSERT_EQ(events[k].call, "WaitMilliseconds 20") << k;
}

// A missing data file stops the show at the step that reads it, with its error number, the
// temporary files made so far left on the disk and the display as it was; once the music plays
// it is stopped before the end.
TEST(IntroTimeline, AMissingDataFileEndsAtItsStepAndLeavesTheFilesMadeSoFar) {
  struct Case {
    std::string missing;
    bool music;
    int exit;
    std::vector<std::string> left;
    target::VideoMode mode;
  };
  using target::VideoMode;
  const std::vector<std::string> opening = {"picture.dat", "picture2.dat"};
  const std::vector<std::string> all = {"picture.dat", "picture.pal", "picture2.dat"};
  const Case cases[] = {
      {"DATA1", false, 2, {}, VideoMode::kText80x25},
      {"DATA2", false, 2, {"picture.dat"}, VideoMode::kText80x25},
      {"1ST.DAT", false, 2, opening, VideoMode::kGraphics320x200},
      {"1ST.PAL", false, 2, opening, VideoMode::kGraphics320x200},
      {"Snow.dat", false, 2, opening, VideoMode::kGraphics320x200},
      // The open of the packed file comes first, so no "Picture.Pal" is created.
      {"Snow.pal", false, 2, opening, VideoMode::kGraphics320x200},
      {"DATA3", true, 1, all, VideoMode::kText80x25},
      {"ZEVIZ3.Dat", true, 2, all, VideoMode::kGraphics320x200},
      {"ZEVIZ3.Pal", false, 2, all, VideoMode::kGraphics320x200},
      {"Cop.Pal", true, 2, all, VideoMode::kGraphics320x200},
      {"\xC3\x9F", false, 2, all, VideoMode::kGraphics320x200},
      {"Zeviz4.Dat", true, 2, all, VideoMode::kGraphics320x200},
      {"\xCE\xA3", false, 2, all, VideoMode::kGraphics320x200},
      {"Zeviz5.Dat", true, 2, all, VideoMode::kGraphics320x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing + (c.music ? " with music" : ""));
    TimelineRun run(c.missing, c.music);
    EXPECT_EQ(run.t.Run([] { IntroTimeline(); }), c.exit);
    EXPECT_EQ(show_tests::TemporaryFilesIn(run.t.dir().path()), c.left);
    EXPECT_EQ(run.t.machine().vga().mode(), c.mode);
    ASSERT_FALSE(run.t.consoleLines.empty());
    if (c.exit == 1) {
      EXPECT_EQ(run.t.consoleLines.back(), "Error in music file!");
    } else {
      EXPECT_EQ(run.t.consoleLines.back().rfind("Runtime error 002 at ", 0), 0u) << run.t.consoleLines.back();
    }
    EXPECT_FALSE(run.t.machine().kit().playing());
    const auto calls = run.t.TraceCalls("Music");
    const bool started = std::find(calls.begin(), calls.end(), "MusicStart 7 22050 0 4 \"DATA3\" -> 0") != calls.end();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MusicStop"), started ? 1 : 0);
  }
}

}  // namespace
