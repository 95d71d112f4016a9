// ConsoleReadNumber: the line editor, the conversion rules and the failure with error 106.
#include <gtest/gtest.h>

#include <optional>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/runner/scripted_host.h"
#include "target/services/line_input.h"

using testing_support::TestMachine;

namespace {

struct TypedCase {
  const char* typed;
  std::optional<std::int32_t> number;  // nothing: the program ends with 106
  std::uint16_t mixingSpeed = 0;       // the low 16 bits the dialog keeps
};

TEST(ConsoleReadNumber, TypedLinesGiveTheirNumberOrEndWithError106) {
  const TypedCase cases[] = {
      {"22050\n", 22050, 22050},
      {"abc\n", std::nullopt},
      {"22000Hz\n", std::nullopt},
      {"22.05\n", std::nullopt},
      {"99999999999\n", std::nullopt},
      {"$\n", std::nullopt},
      {"70000\n", 70000, 4464},
      {"-1\n", -1, 65535},
      {"$5622\n", 22050, 22050},
      {"\n8000\n", 8000, 8000},        // an empty line only moves the cursor down
      {"   +8000 rest of line\n", 8000, 8000},
      {"12x\b3\n", 123, 123},          // Backspace removes the last character
      {"999\x1b" "11025\n", 11025, 11025},  // ESC clears the line
      {"22050\tHz\n", 22050, 22050},  // a Tab ends the number like a blank
      {"\t8000\n", 8000, 8000},       // and is skipped before it
      {"12\t\b3\n", 123, 123},       // Backspace removes a Tab
      {"1\t\x1b" "8000\n", 8000, 8000},  // ESC clears a line with a Tab in it
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed '" << c.typed << "'");
    TestMachine t;
    t.Type(0.1, c.typed);
    std::int32_t got = 0;
    const int code = t.Run([&] { got = ConsoleReadNumber(); });
    if (c.number) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(got, *c.number);
      EXPECT_EQ(static_cast<std::uint16_t>(got), c.mixingSpeed);
    } else {
      EXPECT_EQ(code, 106);
      ASSERT_FALSE(t.consoleLines.empty());
      EXPECT_EQ(t.consoleLines.back(), "Runtime error 106 at 0000:0000.");
    }
  }
}

TEST(ConsoleReadNumber, EmptyLineKeepsWaitingForTheNextOne) {
  TestMachine t;
  t.Type(0.1, "\n\n");
  // The script runs out while the input still waits: no number and no error 106.
  EXPECT_EQ(t.Run([] { ConsoleReadNumber(); }), target::kExitScriptExhausted);
  EXPECT_EQ(t.machine().console().row(), 2);
}

TEST(ConsoleReadNumber, EchoesWhatIsTypedBehindThePrompt) {
  TestMachine t;
  t.Type(0.1, "22050\n");
  t.Run([] {
    ConsoleWrite(" Enter mixing speed (6000Hz-22000Hz) : ");
    ConsoleReadNumber();
  });
  EXPECT_EQ(t.machine().console().RowText(0), " Enter mixing speed (6000Hz-22000Hz) : 22050");
  EXPECT_EQ(t.machine().console().row(), 1);
  EXPECT_EQ(t.machine().console().column(), 0);
}

struct EchoCase {
  const char* typed;
  const char* row;  // the screen row after the line was entered
};

TEST(ConsoleReadNumber, EchoesTabsAsBlanksToTheNextStopAndRubsThemOutWhole) {
  const EchoCase cases[] = {
      {"1\t2\n", "1       2"},
      {"123456789\t2\n", "123456789       2"},
      {"1\t\b2\n", "12"},
      {"1\t\x1b" "2\n", "2"},
  };
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed '" << c.typed << "'");
    TestMachine t;
    t.Type(0.1, c.typed);
    t.Run([] { ConsoleReadNumber(); });
    EXPECT_EQ(t.machine().console().RowText(0), c.row);
  }
}

struct TokenCase {
  std::string token;
  std::optional<std::int32_t> value;
};

TEST(ParseNumberToken, SignsDecimalBoundsAndHexadecimalPatterns) {
  const TokenCase cases[] = {
      {"0", 0},
      {"+5", 5},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", std::nullopt},  // the decimal range is symmetric
      {"$ff", 255},
      {"$FF", 255},
      {"$ffffffff", -1},
      {"$000000001", 1},              // leading zeros are not significant bits
      {"$100000000", std::nullopt},   // 33 bits
      {"-$10", -16},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$g", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      // Of a longer run only the first 32 characters count.
      {std::string(32, '0') + "12345", 0},
      {std::string(31, '0') + "1x", 1},
      {std::string(31, '0') + "12", 1},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(target::ParseNumberToken(c.token), c.value) << "'" << c.token << "'";
}

}  // namespace
