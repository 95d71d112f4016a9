// Headless scripts: what each action schedules, and malformed scripts refused with their line.
#include <gtest/gtest.h>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/runner/script.h"
#include "target/runner/script_file.h"

using target::InputEvent;
using target::ParseScript;
using testing_support::Seconds;

namespace {

TEST(Script, TypeExpandsIntoPressesAndReleasesThirtyMillisecondsApartWithEscapes) {
  std::string error;
  auto script = ParseScript("0.5 type a\\n\\e\\\\\n", error);
  ASSERT_TRUE(script) << error;
  testing_support::TestMachine t;
  t.input() = std::move(script->input);
  struct Expect {
    double seconds;
    std::uint8_t port60;
  };
  // a (1Eh), Enter (1Ch), ESC (01h), backslash (2Bh): each down for 30 ms, up for 30 ms.
  const Expect steps[] = {{0.501, 0x1E}, {0.531, 0x9E}, {0.561, 0x1C}, {0.591, 0x9C},
                          {0.621, 0x01}, {0.651, 0x81}, {0.681, 0x2B}, {0.711, 0xAB}};
  // One machine runs forward through the whole table, so its times must ascend. Port 60h still
  // shows the latest code when it is read.
  for (const Expect& e : steps) {
    t.machine().AdvanceTo(Seconds(e.seconds));
    EXPECT_EQ(t.machine().keyboard().port60(), e.port60) << e.seconds;
  }
  // Draining the buffer shows that presses alone yield characters: eight scan codes leave four
  // characters, and Enter arrives as a carriage return although the script wrote \n.
  std::string typed;
  while (t.machine().keyboard().keyWaiting()) typed += static_cast<char>(t.machine().keyboard().TakeCharacter());
  EXPECT_EQ(typed, "a\r\x1b\\");
}

// Only acceptance is tested here, not the code each key gives. The last two names repeat earlier
// ones in another case.
TEST(Script, EveryNamedKeyIsKnownInAnyCase) {
  const char* names[] = {"Esc", "Enter", "Space", "Backspace", "Tab", "F1", "F10", "F11", "F12", "Up",
                         "Down", "Left", "Right", "Plus", "Minus", "a", "Z", "0", "9", "esc", "ENTER"};
  for (const char* name : names) {
    // A new string for each name keeps an earlier message out of a later failure's output.
    std::string error;
    EXPECT_TRUE(ParseScript(std::string("1 tap ") + name + "\n", error)) << name << ": " << error;
  }
}

// The comment line, the blank line and the trailing comment must all be passed over, leaving one
// action. Its release is due at 1.050 s, so the two looks at 1.049 and 1.051 bracket it to within
// a millisecond.
TEST(Script, TapReleasesFiftyMillisecondsAfterThePress) {
  std::string error;
  auto script = ParseScript("# a comment\n\n1.0 tap F1  # trailing comment\n", error);
  ASSERT_TRUE(script) << error;
  testing_support::TestMachine t;
  // The events have to be handed over before the clock moves, since the machine plays them as its
  // time reaches them.
  t.input() = std::move(script->input);
  t.machine().AdvanceTo(Seconds(1.049));
  EXPECT_EQ(t.machine().keyboard().port60(), 0x3B);
  t.machine().AdvanceTo(Seconds(1.051));
  EXPECT_EQ(t.machine().keyboard().port60(), 0x3B | 0x80);
}

// Shots come back in a list of their own, while break and quit travel with the input events and
// take effect only when the machine's clock passes them.
TEST(Script, ShotsBreakAndQuitAreScheduledAtTheirTimes) {
  std::string error;
  auto script = ParseScript("1 shot one.png\n2 break\n3 quit\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->shots.size(), 1u);
  EXPECT_EQ(script->shots[0].when, Seconds(1));
  EXPECT_EQ(script->shots[0].path, "one.png");
  testing_support::TestMachine t;
  t.input() = std::move(script->input);
  // 2.5 s lies after the break and before the quit, so the break request can be seen while the
  // machine is still running.
  t.machine().AdvanceTo(Seconds(2.5));
  EXPECT_TRUE(t.machine().keyboard().breakRequested());
  // The quit at 3 s ends the run from inside AdvanceTo, so that call has to be made within Run,
  // which turns the ending into the exit code 255.
  EXPECT_EQ(t.Run([&] { t.machine().AdvanceTo(Seconds(3.5)); }), 255);
}

struct BadScript {
  // A whole script, since some cases need earlier lines to show that the count is right.
  const char* text;
  // Just the start of the message, so that the wording after the line number can change freely.
  const char* error;
};

TEST(Script, MalformedScriptIsRefusedNamingItsLine) {
  const BadScript cases[] = {
      {"soon type a\n", "line 1: "},
      {"1 type a\n0.5 type b\n", "line 2: "},
      {"1 wiggle\n", "line 1: "},
      {"# fine\n1 tap Hyper\n", "line 2: "},
      {"1 press\n", "line 1: "},
      {"1 type\n", "line 1: "},
      {"1 type \\q\n", "line 1: "},
      {"1 type trailing\\\n", "line 1: "},
      {"1 type \xC3\xA9\n", "line 1: "},
      {"1 break now\n", "line 1: "},
      {"1 shot\n", "line 1: "},
      {"-1 tap a\n", "line 1: "},
      {"nan tap a\n", "line 1: "},
      {"1\n", "line 1: "},
      {"1 tap a\n\n\n2 tap F13\n", "line 4: "},
      {"1 tap a\n2 tap F99999999999\n", "line 2: "},  // more digits than an int holds
      {"0 press F0\n", "line 1: "},
  };
  for (const BadScript& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, error)) << c.text;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the message begins with the expected line number.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "'" << c.text << "' gave '" << error << "'";
  }
}

struct ShownError {
  std::string text;
  std::string error;  // the whole message
};

TEST(Script, ErrorsShowTheScriptsControlBytesEscaped) {
  // Some literals are split in two because a hex escape swallows every hex digit after it: \x07
  // followed directly by the d of ding would be read as one longer escape.
  const ShownError cases[] = {
      {"1 tap \x1b[2J\n", "line 1: unknown key '\\x1B[2J'"},
      {"1 tap a\x7f\n", "line 1: unknown key 'a\\x7F'"},
      {"1 \x07" "ding\n", "line 1: unknown action '\\x07ding'"},
      {"\x1b]0;title\x07 tap a\n", "line 1: '\\x1B]0;title\\x07' is not a time in seconds"},
      {"1 type \x01\n", "line 1: cannot type the character '\\x01'"},
      // Text in UTF-8 stays readable; a stray byte and a C1 control character do not pass.
      {"1 tap Gr\xC3\xBC\xC3\x9F\n", "line 1: unknown key 'Gr\xC3\xBC\xC3\x9F'"},
      {"1 tap \xFF\xC3\n", "line 1: unknown key '\\xFF\\xC3'"},
      {"1 tap \xC2\x9B" "2J\n", "line 1: unknown key '\\xC2\\x9B2J'"},
  };
  for (const ShownError& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, error));
    // The comparison is exact, so an unescaped control byte or a changed quote fails the case.
    EXPECT_EQ(error, c.error);
  }
}

// A byte-order mark opens line 1 only as a mark: the line reads as it would without it, and
// one anywhere else is still the text it is.
TEST(Script, ALeadingByteOrderMarkIsSkipped) {
  const char kBom[] = "\xEF\xBB\xBF";
  std::string error;
  const auto plain = ParseScript("0.5 shot a.png\n1 tap a\n", error);
  const auto marked = ParseScript(std::string(kBom) + "0.5 shot a.png\n1 tap a\n", error);
  ASSERT_TRUE(plain && marked) << error;
  ASSERT_EQ(marked->shots.size(), 1u);
  EXPECT_EQ(marked->shots[0].when, plain->shots[0].when);
  // Only the first of two marks is skipped. The second sticks to the time word, which then fails
  // to parse as a number.
  EXPECT_FALSE(ParseScript(std::string(kBom) + kBom + "0.5 tap a\n", error));
  EXPECT_EQ(error, "line 1: '\xEF\xBB\xBF" "0.5' is not a time in seconds");
  EXPECT_FALSE(ParseScript(std::string("0.5 tap a\n") + kBom + "1 tap a\n", error));
  EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
}

TEST(ScriptFile, ReadsUpToItsLimitAndRefusesWhatIsLargerOrUnreadable) {
  testing_support::TempDir dir;
  // Ten bytes with the line end, which is the length expected of a successful read below.
  dir.Write("small", testing_support::Bytes("0.5 tap a\n"));
  dir.Write("full", std::vector<std::uint8_t>(100, '#'));
  // One byte past the limit of 100, while the file before it fills the limit exactly and must
  // still be read.
  dir.Write("over", std::vector<std::uint8_t>(101, '#'));
  // A refused file must leave the text empty, hence length 0 in those rows. /dev/zero never ends,
  // so the reader has to stop by counting bytes, not by waiting for the end of the file.
  const struct {
    std::string path;
    std::size_t limit;
    target::ScriptRead read;
    std::size_t length;
    const char* why;
  } kCases[] = {
      {(dir.path() / "small").string(), 100, target::ScriptRead::kRead, 10, ""},
      {(dir.path() / "full").string(), 100, target::ScriptRead::kRead, 100, ""},
      {(dir.path() / "over").string(), 100, target::ScriptRead::kTooLarge, 0, "larger than a script can be"},
      {"/dev/zero", target::kMaxScriptBytes, target::ScriptRead::kTooLarge, 0, "(more than 16 MiB)"},
      {dir.path().string(), 100, target::ScriptRead::kCannotRead, 0, "Is a directory"},
      {(dir.path() / "missing").string(), 100, target::ScriptRead::kCannotRead, 0, "No such file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    std::string text, why;
    EXPECT_EQ(target::ReadScriptFile(c.path, text, why, c.limit), c.read);
    EXPECT_EQ(text.size(), c.length);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

}  // namespace
