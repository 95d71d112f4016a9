// The machine options: taken out of the command line; everything else reaches the show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "target/runner/key_table.h"
#include "target/runner/option_table.h"
#include "target/runner/scripted_host.h"
#include "target/runner/options.h"

namespace {

// Parses for the command line and hands back the message only when the caller passes a pointer, so
// tests that expect success can leave it out.
std::optional<target::Options> Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string e;
  auto o = target::ParseOptions(args, e);
  // Copied whether or not parsing succeeded: a refused command line returns no options, and the
  // reason is then all a test has to look at.
  if (error) *error = e;
  return o;
}

TEST(Options, ShowParametersPassThroughUnchangedAroundMachineOptions) {
  // An option's value may be the next argument or follow an equals sign; both forms are used here.
  // The single-dash "-x" is no machine option, so it stays among the parameters, which keep their
  // order.
  const auto o = Parse({"--scale", "3", "WHIM", "--lpt=2", "extra", "-x"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->machine.parameters, (std::vector<std::string>{"WHIM", "extra", "-x"}));
  EXPECT_EQ(o->scale, 3);
  EXPECT_EQ(o->machine.parallelPorts, 2);
}

TEST(Options, DoubleDashEndsTheMachineOptionsAndEverythingAfterReachesTheShow) {
  // Only the first "--" is consumed. The second comes after it and is an ordinary parameter, as
  // are "-h" and "--headless", which is why both flags must still be false below.
  const auto o = Parse({"--lpt", "2", "--", "--x", "-h", "--", "--headless", "whim"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->machine.parameters, (std::vector<std::string>{"--x", "-h", "--", "--headless", "whim"}));
  EXPECT_EQ(o->machine.parallelPorts, 2);
  EXPECT_FALSE(o->headless);
  EXPECT_FALSE(o->help);
  const auto nothing = Parse({"--"});
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->machine.parameters.empty());
}

TEST(Options, ShortHelpIsHelpAndReachesNoShow) {
  // "-h" is taken out although it has one dash, unlike the "-x" that passes through above.
  const auto o = Parse({"-h"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->help);
  EXPECT_TRUE(o->machine.parameters.empty());
}

TEST(Options, ProbeAndClockOptionsSetTheMachine) {
  const auto o = Parse({"--headless", "--sb", "240", "--stereo-on-1", "3", "--time-of-day", "07:08:09", "--lpt", "0"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  // The digits are read as hexadecimal without a prefix: "240" gives 0x240, which is 576 and not
  // 240.
  EXPECT_EQ(o->machine.soundBlasterPort, 0x240);
  EXPECT_EQ(o->machine.stereoOn1Port, 3);
  // 07:08:09 is 25200 + 480 + 9 = 25689 seconds after midnight.
  EXPECT_EQ(o->machine.timeOfDaySeconds, 7u * 3600 + 8 * 60 + 9);
  EXPECT_TRUE(o->timeOfDayGiven);  // the window keeps it instead of taking the host's clock
  EXPECT_EQ(o->machine.parallelPorts, 0);
  const auto none = Parse({"--sb", "none"});
  ASSERT_TRUE(none);
  // "none" is a valid value that leaves no port set, so the parse succeeds and the field tests
  // false.
  EXPECT_FALSE(none->machine.soundBlasterPort);
  EXPECT_EQ(Parse({})->machine.timeOfDaySeconds, 18u * 3600);  // a fixed evening by default
  EXPECT_FALSE(Parse({})->timeOfDayGiven);
  // The host's clock varies, so only the range can be checked: a second of the day stays below
  // 86400.
  EXPECT_LT(target::HostTimeOfDaySeconds(), 24u * 3600);
}

TEST(Options, BadOrUnknownOptionsAreRefusedWithAReason) {
  // Each row is one command line that must be refused. Ranges are probed just outside their ends,
  // such as 200 and 270 for --sb, where 210 to 260 are accepted, and 101 for --volume, where 100
  // is the top.
  const struct {
    std::vector<std::string> args;
    const char* message;  // the whole message, or empty when only a refusal matters
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--lpt", "4"}, "bad value for --lpt: '4' (0 to 3)"},
      {{"--lpt"}, "--lpt needs a value"},
      {{"--sb", "225"}, "bad value for --sb: '225' (210, 220, ... 260 or none)"},
      {{"--sb", "200"}, ""}, {{"--sb", "270"}, ""}, {{"--stereo-on-1", "0"}, ""},
      {{"--time-of-day", "24:00:00"}, "bad value for --time-of-day: '24:00:00' (HH:MM:SS)"},
      {{"--time-of-day", "12:00"}, ""}, {{"--scale", "0"}, "bad value for --scale: '0' (1 to 8)"},
      {{"--shot", "1.5"}, "bad value for --shot: '1.5' (SECONDS:FILE.png)"}, {{"--shot", "x:a.png"}, ""},
      // Fields are one or two digits: no sign, no blank, nothing an int cannot hold.
      {{"--time-of-day", "99999999999:00:00"}, ""}, {{"--time-of-day", "-1:00:00"}, ""},
      {{"--time-of-day", " 7:00:00"}, ""}, {{"--time-of-day", "12:00:00x"}, ""},
      {{"--cpu-speed", "0"}, "bad value for --cpu-speed: '0' (a factor from 0.01 to 1000)"},
      {{"--cpu-speed", "nan"}, ""},
      {{"--scaling", "blurry"}, "bad value for --scaling: 'blurry' (smooth or sharp)"},
      {{"--volume", "101"}, "bad value for --volume: '101' (0 to 100)"}, {{"--volume", "-1"}, ""},
      {{"--audio-device="}, "bad value for --audio-device: '' (a device's name, or list)"},
      // A switch with a value would read as the switch: --headless=no must not run headless.
      {{"--headless=no"}, "--headless takes no value"}, {{"--headless=yes"}, ""}, {{"--fullscreen=no"}, ""},
      {{"--help=1"}, ""}, {{"--version=2"}, ""}, {{"--mute=yes"}, ""}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    // The first character of an empty message is its terminating zero, so such rows take the else
    // branch and need only some reason to be given.
    if (*c.message) EXPECT_EQ(error, c.message);
    else EXPECT_FALSE(error.empty()) << c.args[0];
  }
}

// Messages go to a terminal: what the user typed shows escaped, never as an escape sequence.
TEST(Options, MessagesShowControlBytesEscaped) {
  // The expected texts hold a literal backslash, x and two hex digits, not the byte itself. "\x9b"
  // is split from "1:a.png" because a hex escape takes every hex digit that follows, and the 1
  // would become part of it. For "--\x1b=1" the message names only the part before the equals
  // sign.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } kCases[] = {
      {{"--\x1b[31mred"}, "unknown option --\\x1B[31mred"},
      {{"--scale", "\x1b[2J"}, "bad value for --scale: '\\x1B[2J' (1 to 8)"},
      {{"--time-of-day", "1\x07:00:00"}, "bad value for --time-of-day: '1\\x07:00:00' (HH:MM:SS)"},
      {{"--shot", "\x9b" "1:a.png"}, "bad value for --shot: '\\x9B1:a.png' (SECONDS:FILE.png)"},
      {{"--headless=\x1b"}, "--headless takes no value"},
      {{"--\x1b=1"}, "unknown option --\\x1B"},
      {{"--dir\r"}, "unknown option --dir\\x0D"},
  };
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(Options, WindowSettingsTakeTheirValues) {
  // "USB Audio" is a single argument, so its blank belongs to the device's name and does not start
  // a show parameter.
  const auto o = Parse({"--scaling", "sharp", "--volume=40", "--mute", "--audio-device", "USB Audio", "--no-hint"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->scaling, target::Scaling::kSharp);
  EXPECT_EQ(o->volume, 40);
  EXPECT_TRUE(o->muted);
  EXPECT_EQ(o->audioDevice, "USB Audio");
  EXPECT_FALSE(o->hint);
  // With no arguments every setting must come from its default, which differs here from each value
  // given above.
  const auto defaults = Parse({});
  EXPECT_EQ(defaults->scaling, target::Scaling::kSmooth);
  EXPECT_EQ(defaults->volume, 100);
  EXPECT_FALSE(defaults->muted);
  EXPECT_TRUE(defaults->hint);
}

TEST(Options, ThePageTakesOnlyWhatTheTableOffersIt) {
  // Several of these are fine on a command line, such as --help, or --volume=5, which is within 0
  // to 100. The refusal must therefore come from the source of the options and not from the value.
  for (const char* refused : {"--script=s", "--trace=t", "--wav=w", "--video=v", "--help", "--dir=d", "--volume=5"}) {
    std::string error;
    // Calls ParseOptions directly because Parse above has no way to name the page as the source.
    EXPECT_FALSE(target::ParseOptions({refused}, error, target::OptionSource::kPage)) << refused;
    EXPECT_NE(error.find("not available in the page"), std::string::npos) << error;
  }
  std::string error;
  // The page does accept --shot, yet the list of URL parameters below leaves it out: being allowed
  // in the page and being offered in its URL are separate properties.
  const auto o = target::ParseOptions({"--lpt=2", "--shot=1:f0", "whim"}, error, target::OptionSource::kPage);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->machine.parallelPorts, 2);
  EXPECT_EQ(o->shots.size(), 1u);
  // The URL parameters are the machine's options only: nothing that names a host file.
  EXPECT_EQ(target::PageUrlParameters(), "cpu-speed time-of-day lpt sb stereo-on-1 dos-memory audio interp");
}

TEST(Options, HelpListsEveryExitCodeOfTheMachinesOwn) {
  const std::string help = target::HelpText();
  for (const int code : {target::kExitUsage, target::kExitNoInput, target::kExitNoDisplay, target::kExitInternal,
                         target::kExitCannotWrite, target::kExitBusy, target::kExitScriptExhausted}) {
    // Built in steps: g++ 12 at -O3 warns falsely (-Wrestrict) about " " + std::string.
    std::string number = " ";
    // The blanks on both sides make the search match a whole number: a code of 6 would not be
    // found inside " 64 ".
    number += std::to_string(code);
    number += ' ';
    EXPECT_NE(help.find(number), std::string::npos) << code;
  }
  // Walks the option table itself, so an option added there without a place in the help text fails
  // here by name.
  for (const target::OptionDef& option : target::OptionTable())
    EXPECT_NE(help.find(std::string("--") + option.name), std::string::npos) << option.name;
  // The bare "--" has no entry name to search for, so its row is pinned by the line break, the
  // indent of two blanks and the two blanks after it; a longer option such as "--lpt" cannot match
  // that.
  for (const char* form : {"-h, --help", "\n  --  "}) EXPECT_NE(help.find(form), std::string::npos) << form;
}

TEST(Options, HelpListsEveryKeyOfTheKeyTable) {
  const std::string help = target::HelpText();
  for (const target::KeyDef& key : target::KeyTable()) {
    // Starting the search at a line break and the indent demands a row that begins with the key,
    // so a mention of it within other text does not count.
    std::string row = "\n  ";
    row += key.keys;
    EXPECT_NE(help.find(row), std::string::npos) << key.keys;
  }
  for (const char* heading : {"Keys of the window", "Keys of the show"})
    EXPECT_NE(help.find(heading), std::string::npos) << heading;
  // Every line fits a terminal of 100 columns (the man page's lines are these).
  std::size_t start = 0;
  // The length leaves out the line break: with start at 0 and a break at 40, the line is 40 long
  // and the next starts at 41. Text after the last break is not measured.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
}

// The README's key tables are the key table's: a key added in the code must reach the README.
TEST(Options, ReadmeKeyTablesAreTheKeyTables) {
  // The path is built from the source directory given at build time, so the test does not depend
  // on where it is run from.
  std::ifstream in(std::filesystem::path(XMAS93_SOURCE_DIR) / "README.md");
  ASSERT_TRUE(in);
  // Stream buffer iterators copy each character, blanks and line breaks included, which the exact
  // comparison below needs.
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The generated tables must appear as one unbroken block, so a changed blank or a line put
  // between them fails too; the failure prints the text to paste in.
  EXPECT_NE(readme.find(target::KeyMarkdown()), std::string::npos)
      << "README.md's key tables should read, as one block:\n" << target::KeyMarkdown();
}

}  // namespace
