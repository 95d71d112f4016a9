// The start-up dialog and the closing greeting, run as a whole program on the headless machine.
#include <gtest/gtest.h>

#include "control/entry.h"
#include "support/test_machine.h"
#include "target/scanout.h"

using testing_support::TestMachine;

namespace {

TEST(ProgramEntry, DialogThenGreetingFadesEntrySevenToGrey45) {
  TestMachine t;
  const double after = t.Type(0.5, "h");
  t.Type(after + 0.2, "22050\n");
  EXPECT_EQ(t.Run([] { ProgramEntry(); }), 0);

  // The ending: entry 7 black, six lines, 46 grey steps 10 ms apart, then the music fade.
  const auto calls = t.TraceCalls();
  auto it = std::find(calls.begin(), calls.end(), "SetTextColor 7");
  ASSERT_NE(it, calls.end());
  EXPECT_EQ(*++it, "SetColor 7 0 0 0");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"\"");
  EXPECT_EQ(*++it, "ConsoleWriteLine \"OLVI wishes you merry, merry, merry, merry, merry x-mas...\"");
  it += 4;
  EXPECT_EQ(*it, "ConsoleWriteLine \"\"");
  for (int v = 0; v <= 45; ++v) {
    EXPECT_EQ(*++it, "SetColor 7 " + std::to_string(v) + " " + std::to_string(v) + " " + std::to_string(v));
    EXPECT_EQ(*++it, "WaitMilliseconds 10");
  }
  EXPECT_EQ(*++it, "MusicVolume 255 255 255 255");
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("MusicVolume", 0) == 0; }),
            256);
  EXPECT_EQ(calls.back(), "EndProgram 0");
  EXPECT_EQ(calls[calls.size() - 2], "MusicStop");

  const auto& dac = t.machine().vga().dac();
  EXPECT_EQ(target::DacTo8Bit(dac[21]), 182);
  EXPECT_EQ(t.machine().console().RowText(1),
            "OLVI wishes you merry, merry, merry, merry, merry x-mas...");
}

TEST(ProgramEntry, SilenceSkipsTheMusicFade) {
  TestMachine t;
  const double after = t.Type(0.5, "p");
  t.Type(after, "8000\n");
  EXPECT_EQ(t.Run([] { ProgramEntry(); }), 0);
  for (const auto& c : t.TraceCalls()) EXPECT_EQ(c.rfind("Music", 0) == 0 && c != "MusicInit" && c.rfind("MusicSelectDevice", 0) != 0, false) << c;
}

}  // namespace
