// The machine options: taken out of the command line; everything else reaches the show.
#include <gtest/gtest.h>

#include "target/runner/scripted_host.h"
#include "target/runner/options.h"

namespace {

// Takes the arguments by value so tests can pass a braced list. The message is copied out on
// success as well, and a null `error` means the caller does not want it.
std::optional<target::Options> Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string e;
  auto o = target::ParseOptions(args, e);
  if (error) *error = e;
  return o;
}

TEST(Options, ShowParametersPassThroughUnchangedAroundMachineOptions) {
  // Covers both ways to give a value, "--scale 3" and "--lpt=2". The single-dash "-x" goes to the
  // show, whereas an unknown double-dash option is refused.
  const auto o = Parse({"--scale", "3", "WHIM", "--lpt=2", "extra", "-x"});
  // Stops the test here when parsing failed, since the lines below dereference the optional.
  ASSERT_TRUE(o);
  EXPECT_EQ(o->machine.parameters, (std::vector<std::string>{"WHIM", "extra", "-x"}));
  EXPECT_EQ(o->scale, 3);
  EXPECT_EQ(o->machine.parallelPorts, 2);
}

TEST(Options, DoubleDashEndsTheMachineOptionsAndEverythingAfterReachesTheShow) {
  // Only the first "--" is consumed. The second one is already a show parameter, and "-h" and
  // "--headless" after it no longer switch anything on.
  const auto o = Parse({"--lpt", "2", "--", "--x", "-h", "--", "--headless", "whim"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->machine.parameters, (std::vector<std::string>{"--x", "-h", "--", "--headless", "whim"}));
  EXPECT_EQ(o->machine.parallelPorts, 2);
  EXPECT_FALSE(o->headless);
  EXPECT_FALSE(o->help);
  // A bare "--" with nothing behind it is valid and gives the show no parameters.
  const auto nothing = Parse({"--"});
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->machine.parameters.empty());
}

TEST(Options, ShortHelpIsHelpAndReachesNoShow) {
  const auto o = Parse({"-h"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->help);
  EXPECT_TRUE(o->machine.parameters.empty());
}

TEST(Options, ProbeAndClockOptionsSetTheMachine) {
  // The port is read as hexadecimal: "240" becomes 0x240, which is 576. The time comes to 25200 +
  // 480 + 9 = 25689 seconds.
  const auto o = Parse({"--headless", "--sb", "240", "--stereo-on-1", "3", "--time-of-day", "07:08:09", "--lpt", "0"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->machine.soundBlasterPort, 0x240);
  EXPECT_EQ(o->machine.stereoOn1Port, 3);
  EXPECT_EQ(o->machine.timeOfDaySeconds, 7u * 3600 + 8 * 60 + 9);
  EXPECT_TRUE(o->timeOfDayGiven);  // the window keeps it instead of taking the host's clock
  EXPECT_EQ(o->machine.parallelPorts, 0);
  const auto none = Parse({"--sb", "none"});
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->machine.soundBlasterPort);
  EXPECT_EQ(Parse({})->machine.timeOfDaySeconds, 18u * 3600);  // a fixed evening by default
  EXPECT_FALSE(Parse({})->timeOfDayGiven);
  // The host's clock differs from run to run, so only its upper bound can be checked.
  EXPECT_LT(target::HostTimeOfDaySeconds(), 24u * 3600);
}

TEST(Options, BadOrUnknownOptionsAreRefusedWithAReason) {
  // Most cases sit just outside a rule: "--lpt" without a value, an hour of 24, a time without
  // seconds, a shot with no file name or with seconds that are not a number.
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"}, {"--lpt", "4"}, {"--lpt"},       {"--sb", "225"},     {"--sb", "200"},
      {"--sb", "270"},  {"--stereo-on-1", "0"},           {"--time-of-day", "24:00:00"},
      {"--time-of-day", "12:00"}, {"--scale", "0"},       {"--shot", "1.5"},   {"--shot", "x:a.png"},
      // Fields are one or two digits: no sign, no blank, nothing an int cannot hold.
      {"--time-of-day", "99999999999:00:00"}, {"--time-of-day", "-1:00:00"},
      {"--time-of-day", " 7:00:00"}, {"--time-of-day", "12:00:00x"},
      {"--cpu-speed", "0"},
      // A switch with a value would read as the switch: --headless=no must not run headless.
      {"--headless=no"}, {"--headless=yes"}, {"--fullscreen=no"}, {"--help=1"}, {"--version=2"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << args[0];
    // A refusal must also say why, so an empty message fails the test too.
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

// Messages go to a terminal: what the user typed shows escaped, never as an escape sequence.
TEST(Options, MessagesShowControlBytesEscaped) {
  // The arguments hold real control bytes, while the expected text holds the visible characters:
  // "\\x1B" is a backslash, x, 1 and B. The literal after \x9b is split because a hex escape would
  // otherwise swallow the digit 1 that follows.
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
    // The whole message is compared, so rewording one in the parser means changing it here.
    EXPECT_EQ(error, c.error);
  }
}

TEST(Options, HelpListsEveryExitCodeOfTheMachinesOwn) {
  const std::string help = target::HelpText();
  for (const int code : {target::kExitUsage, target::kExitNoInput, target::kExitNoDisplay, target::kExitInternal,
                         target::kExitCannotWrite, target::kExitBusy, target::kExitScriptExhausted}) {
    // Built in steps: g++ 12 at -O3 warns falsely (-Wrestrict) about " " + std::string.
    std::string number = " ";
    // The blanks on both sides keep a code from matching inside a longer number: " 2 " is not
    // found in " 12 ".
    number += std::to_string(code);
    number += ' ';
    EXPECT_NE(help.find(number), std::string::npos) << code;
  }
  for (const char* option : {"--headless", "--script", "--shot", "--trace", "--time-of-day", "--dir", "--lpt",
                             "--sb", "--stereo-on-1", "--help", "--version", "--fullscreen", "--scale",
                             "--cpu-speed", "--dos-memory", "--audio", "--interp", "--wav", "--video"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The second form is the line for the bare "--"; the blanks after the dashes keep it from
  // matching an option such as "--headless".
  for (const char* form : {"-h, --help", "\n  --  "}) EXPECT_NE(help.find(form), std::string::npos) << form;
}

}  // namespace
