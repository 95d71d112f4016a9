// The start-up dialog on the headless machine: its calls in order, the device menu for
// several probe configurations, and a break at the menu or at the prompt.
#include <gtest/gtest.h>

#include "control/entry.h"
#include "support/test_machine.h"

using testing_support::Seconds;
using testing_support::TestMachine;

namespace {

// Scripts key presses and breaks at emulated times, runs ProgramEntry to its end, and then
// compares the recorded console lines and the trace of calls with what the dialog should have
// produced. Input has to be queued before Run, which returns the exit code. The helper here builds
// one menu row of 27 characters: the key, a period, four spaces and a name padded to 21, so
// "Silence!" gets 13 trailing spaces. A name longer than 21 would be cut.
std::string Row(char key, std::string name) {
  name.resize(21, ' ');
  return std::string(1, key) + ".    " + name;
}

// The show stops at its first data file (none in the test's empty directory): error 2.
constexpr int kNoDataFiles = 2;

TEST(StartUpDialog, CallsComeInTheirOrderAndTheTimelineClearsThePrompt) {
  TestMachine t;
  // Type returns a time from which the next input can be scheduled, so the number comes after the
  // menu key.
  const double after = t.Type(0.5, "h");
  t.Type(after + 0.2, "22050\n");
  EXPECT_EQ(t.Run([] { ProgramEntry(); }), kNoDataFiles);
  const auto calls = t.TraceCalls();
  ASSERT_GE(calls.size(), 7u);
  const std::vector<std::string> head(calls.begin(), calls.begin() + 7);
  // Key h is the eighth letter and gives device 7, counting from a = 0. The typed 22050 is passed
  // on unchanged although the prompt names 22000 as the upper end. Just the first seven calls are
  // compared, as the run goes on until it misses its data file.
  EXPECT_EQ(head, (std::vector<std::string>{"MusicInit", "ClearConsole", "MusicSelectDevice -> 7", "ClearConsole",
                                            "ConsoleWrite \" Enter mixing speed (6000Hz-22000Hz) : \"",
                                            "ConsoleReadNumber -> 22050", "ClearConsole"}));
}

// One set of hardware and the menu it must give. The Sound Blaster value is a port address, shown
// in hex (0x220 as "220"), while the Stereo-on-1 value is an LPT number; nullopt means that the
// device is absent.
struct ProbeCase {
  const char* what;
  int lpt;
  std::optional<int> soundBlaster;
  std::optional<int> stereoOn1;
  std::vector<std::string> rows;
};

TEST(StartUpDialog, MenuShowsTheRowsOfTheHardwareFound) {
  // Each device keeps its letter whatever else is found, so missing hardware leaves gaps instead
  // of moving later rows up. The two rows for a pair of ports, e and f, appear from two ports on,
  // and a and p appear even with no hardware.
  const ProbeCase cases[] = {
      {"default machine", 1, 0x220, std::nullopt,
       {Row('a', "PC Speaker"), Row('b', "D/A converter on LPT1"), Row('h', "Sound Blaster   (220)"),
        Row('l', "Disney Snd Src (LPT1)"), Row('p', "Silence!")}},
      {"nothing", 0, std::nullopt, std::nullopt, {Row('a', "PC Speaker"), Row('p', "Silence!")}},
      {"two ports, card at 210", 2, 0x210, std::nullopt,
       {Row('a', "PC Speaker"), Row('b', "D/A converter on LPT1"), Row('c', "D/A converter on LPT2"),
        Row('e', "D/A on 1&2   (Stereo)"), Row('f', "D/A on 1&2     (Mono)"), Row('h', "Sound Blaster   (210)"),
        Row('l', "Disney Snd Src (LPT1)"), Row('m', "Disney Snd Src (LPT2)"), Row('p', "Silence!")}},
      {"three ports, card at 260, Stereo-on-1 on LPT2", 3, 0x260, 2,
       {Row('a', "PC Speaker"), Row('b', "D/A converter on LPT1"), Row('c', "D/A converter on LPT2"),
        Row('d', "D/A converter on LPT3"), Row('e', "D/A on 1&2   (Stereo)"), Row('f', "D/A on 1&2     (Mono)"),
        Row('h', "Sound Blaster   (260)"), Row('k', "\"Stereo-on-1\"  (LPT2)"), Row('l', "Disney Snd Src (LPT1)"),
        Row('m', "Disney Snd Src (LPT2)"), Row('n', "Disney Snd Src (LPT3)"), Row('p', "Silence!")}},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    target::MachineConfig config;
    config.parallelPorts = c.lpt;
    config.soundBlasterPort = c.soundBlaster;
    config.stereoOn1Port = c.stereoOn1;
    TestMachine t(config);
    t.Type(0.5, "p");
    t.Type(1.0, "8000\n");
    t.Run([] { ProgramEntry(); });
    std::vector<std::string> expected = c.rows;
    expected.push_back("");
    expected.push_back("Select an output device : ");
    // The size check must come first, as the line below takes that many lines from the front.
    // Later console output is left out of the comparison.
    ASSERT_GE(t.consoleLines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(t.consoleLines.begin(), t.consoleLines.begin() + static_cast<long>(expected.size())),
              expected);
  }
}

TEST(StartUpDialog, MenuIgnoresKeysOfNoShownRowAndEchoesTheChosenOne) {
  TestMachine t;  // no rows c..g on the default machine
  // X, c, g, capital B, Enter and 1 must all be passed over until the small b.
  const double after = t.Type(0.5, "XcgB\n1b");
  t.Type(after, "8000\n");
  t.Run([] { ProgramEntry(); });
  EXPECT_EQ(t.TraceCalls("MusicSelectDevice"), std::vector<std::string>{"MusicSelectDevice -> 1"});
  EXPECT_EQ(t.consoleLines.at(6), "Select an output device : b");
}

// The keys typed before the break, and the last console line expected after it.
struct BreakCase {
  const char* what;
  const char* typed;
  const char* lastLine;
};

TEST(StartUpDialog, BreakAtTheMenuOrThePromptEchoesCaretCAndEndsWith255) {
  const BreakCase cases[] = {
      {"at the menu", "", "Select an output device : ^C"},
      {"at the prompt", "p", " Enter mixing speed (6000Hz-22000Hz) : ^C"},
      {"half-way through the number", "p22", " Enter mixing speed (6000Hz-22000Hz) : 22^C"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    const double after = t.Type(0.5, c.typed);
    // The break follows the typed keys by half a second. In the third case no Enter was typed, so
    // it arrives while the number is still being edited and the 22 stays in front of the ^C.
    t.input().Add({Seconds(after + 0.5), target::InputEvent::Kind::kBreak, {}});
    EXPECT_EQ(t.Run([] { ProgramEntry(); }), 255);
    ASSERT_FALSE(t.consoleLines.empty());
    EXPECT_EQ(t.consoleLines.back(), c.lastLine);
    // The line break after it: the cursor waits at the start of the next row.
    EXPECT_EQ(t.machine().console().column(), 0);
    // The trace entry with a result is absent, so the break ended the program inside the read and
    // no half-typed number was handed on.
    EXPECT_EQ(t.TraceCalls("ConsoleReadNumber -> ").size(), 0u);
  }
}

}  // namespace
