// The program's ending after the show: the greeting written invisibly, its fade-in through
// entry 7, then the music fade and stop only while music plays.
#include <gtest/gtest.h>

#include <algorithm>

#include "control/entry.h"
#include "control/settings.h"
#include "show/data_set.h"
#include "support/test_machine.h"
#include "target/runner/script.h"
#include "target/machine/scanout.h"

using testing_support::TestMachine;

namespace {

// The settings the dialog leaves for the scenes that start the music. The test's directory is
// empty, so the show stops at its first data file once the dialog is over.
TEST(StartUpDialog, KeepsTheRowsCodeTheRatesLow16BitsAndTheFixedMusicSettings) {
  struct Case {
    const char* key;
    const char* rate;
    std::uint16_t device, speed;
    bool musicOn;
  };
  const Case cases[] = {
      {"h", "22050\n", 7, 22050, true},   {"a", "$5622\n", 0, 22050, true}, {"b", "70000\n", 1, 4464, true},
      {"p", "-1\n", 255, 65535, false}, {"p", "\n8000\n", 255, 8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.rate);
    TestMachine t;
    t.Type(t.Type(0.5, c.key) + 0.2, c.rate);
    MusicOn = !c.musicOn;
    SongEndMode = 0;
    EXPECT_EQ(t.Run([] { ProgramEntry(); }), 2);
    EXPECT_EQ(OutputDevice, c.device);
    EXPECT_EQ(MixingSpeed, c.speed);
    EXPECT_EQ(MusicOn, c.musicOn);
    EXPECT_EQ(ModuleFileName, "DATA3");
    EXPECT_EQ(SkipVolumeSlides, 0);
    EXPECT_EQ(SongEndMode, 4);
    // No range test and no music call before the show: the timeline follows the number.
    const auto calls = t.TraceCalls();
    const auto read = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("ConsoleReadNumber -> ", 0) == 0;
    });
    ASSERT_NE(read, calls.end());
    EXPECT_EQ(*(read + 1), "ClearConsole");
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("MusicVolume", 0) == 0 || call.rfind("MusicStart", 0) == 0;
    }));
  }
  MusicOn = false;
}

// A rate that is no number ends the program with 106 at the prompt: nothing of the show runs.
TEST(StartUpDialog, ARateThatIsNoNumberEndsWith106BeforeTheShow) {
  for (const char* rate : {"abc\n", "22.05\n", "22000Hz\n", "$\n"}) {
    SCOPED_TRACE(rate);
    TestMachine t;
    t.Type(t.Type(0.5, "h") + 0.2, rate);
    EXPECT_EQ(t.Run([] { ProgramEntry(); }), 106);
    const auto calls = t.TraceCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "FatalErrorReport 106");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ClearConsole"), 2);
  }
}

// Runs the whole show on the example script with the given menu key; returns the trace.
std::vector<std::string> RunShow(TestMachine& t, char deviceKey) {
  EXPECT_TRUE(show_tests::MakeDataSet(t.dir().path()));
  std::string text = show_tests::ReadText(std::string(XMAS93_SOURCE_DIR) + "/examples/show.txt");
  text.replace(text.find("type h"), 6, std::string("type ") + deviceKey);
  std::string error;
  auto script = target::ParseScript(text, error);
  EXPECT_TRUE(script) << error;
  t.input() = std::move(script->input);
  EXPECT_EQ(t.Run([] { ProgramEntry(); }), 0);
  return t.TraceCalls();
}

std::string Grey(int v) {
  const std::string s = std::to_string(v);
  return "SetColor 7 " + s + " " + s + " " + s;
}

TEST(ProgramEnding, GreetingFadesInThroughEntrySevenThenTheMusicFadesAndStops) {
  TestMachine t;
  const auto calls = RunShow(t, 'h');
  auto it = std::find(calls.begin(), calls.end(), "SetTextColor 7");
  ASSERT_NE(it, calls.end());
  EXPECT_EQ(*++it, "SetColor 7 0 0 0");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"\"");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"OLVI wishes you merry, merry, merry, merry, merry x-mas...\"");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"And sooooooooooooo happy new year 1994...\"");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"Remember to watch out for our future products...\"");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"Type OLVI.NFO for information and CONTACT.US! for contacting info!\"");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"\"");
  for (int v = 0; v <= 45; ++v) {
    EXPECT_EQ(*++it, Grey(v));
    EXPECT_EQ(*++it, "WaitMilliseconds 10");
  }
  for (int v = 255; v >= 0; --v) {
    const std::string s = std::to_string(v);
    EXPECT_EQ(*++it, "MusicVolume " + s + " " + s + " " + s + " " + s);
    EXPECT_EQ(*++it, "WaitMilliseconds 10");
  }
  // The snowfall scene's guard against an early end is taken out, so the music stops once.
  EXPECT_EQ(*++it, "SetExitProcedure none");
  EXPECT_EQ(*++it, "MusicStop");
  EXPECT_EQ(*++it, "EndProgram 0");

  // Rows 2 to 5 hold the greeting, in grey 45 (RGB 182, 182, 182), cursor at the start of row 7.
  EXPECT_EQ(t.machine().console().RowText(1), "OLVI wishes you merry, merry, merry, merry, merry x-mas...");
  EXPECT_EQ(t.machine().console().RowText(4), "Type OLVI.NFO for information and CONTACT.US! for contacting info!");
  EXPECT_EQ(t.machine().console().row(), 6);
  EXPECT_EQ(target::DacTo8Bit(t.machine().vga().dac()[3 * 7]), 182);
}

TEST(ProgramEnding, WithoutMusicTheTextFadeEndsTheProgram) {
  TestMachine t;
  const auto calls = RunShow(t, 'p');
  const auto last = std::find(calls.rbegin(), calls.rend(), Grey(45));
  ASSERT_NE(last, calls.rend());
  const auto fadeEnd = std::prev(last.base());
  EXPECT_EQ(*(fadeEnd + 1), "WaitMilliseconds 10");
  EXPECT_EQ(*(fadeEnd + 2), "EndProgram 0");
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("MusicVolume", 0) == 0 || c == "MusicStop"; }),
            0);
}

}  // namespace
