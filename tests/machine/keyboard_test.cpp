// The keyboard's two views: port 60h and the BIOS keystroke buffer.
#include <gtest/gtest.h>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/runner/keymap.h"

using testing_support::Seconds;
using testing_support::TestMachine;

namespace {

TEST(Keyboard, Port60ShowsTheMakeCodeWhileDownAndPlus128AfterRelease) {
  TestMachine t;
  t.Tap(0.010, "Esc", 0.020);
  t.Tap(0.050, "F1", 0.020);
  t.Tap(9.0, "Space");  // more input to come, so polling an idle keyboard does not end the run
  struct Step {
    double seconds;
    std::uint8_t code;
  };
  for (const Step s : {Step{0.005, 0}, Step{0.015, 1}, Step{0.035, 129}, Step{0.055, 0x3B}, Step{0.075, 0x3B + 128}}) {
    t.machine().AdvanceTo(Seconds(s.seconds));
    EXPECT_EQ(LastScanCode(), s.code) << "at " << s.seconds << " s";
  }
}

TEST(Keyboard, EscSeenAtPort60StaysInTheBufferForTakeKey) {
  TestMachine t;
  t.Tap(0.100, "Esc");
  EXPECT_EQ(t.Run([] {
    while (LastScanCode() != 1) {
    }
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(TakeKey(), 27);
    EXPECT_FALSE(KeyWaiting());
  }), -1);
}

TEST(Keyboard, ExtendedKeysGiveZeroThenTheirScanCode) {
  TestMachine t;
  t.Tap(0.01, "Up");
  t.Tap(0.10, "F12");
  t.Tap(0.20, "a");
  EXPECT_EQ(t.Run([] {
    EXPECT_EQ(TakeKey(), 0);
    EXPECT_TRUE(KeyWaiting());  // the scan code half is still to come
    EXPECT_EQ(TakeKey(), 0x48);
    EXPECT_EQ(TakeKey(), 0);
    EXPECT_EQ(TakeKey(), 0x58);
    EXPECT_EQ(TakeKey(), 'a');
  }), -1);
  const auto takes = t.TraceCalls("TakeKey");
  EXPECT_EQ(takes, (std::vector<std::string>{"TakeKey -> 0", "TakeKey -> 72", "TakeKey -> 0", "TakeKey -> 88",
                                             "TakeKey -> 97"}));
}

TEST(Keyboard, SixteenthKeystrokeIsDroppedWhenFifteenWait) {
  TestMachine t;
  t.Type(0.0, "abcdefghijklmnop");  // 16 keys
  t.Tap(9.0, "Space");  // more input to come, so polling an idle keyboard does not end the run
  t.machine().AdvanceTo(Seconds(2.0));
  EXPECT_EQ(t.machine().keyboard().buffered(), 15u);
  std::string taken;
  while (KeyWaiting()) taken += static_cast<char>(TakeKey());
  EXPECT_EQ(taken, "abcdefghijklmno");
}

TEST(Keyboard, ShiftedCharactersTypeWithShiftHeldAndTheirKeysScanCode) {
  const auto dollar = target::KeyForCharacter('$');
  ASSERT_TRUE(dollar);
  EXPECT_TRUE(dollar->shift);
  EXPECT_EQ(dollar->makeCode, 0x05);
  EXPECT_EQ(dollar->keystroke.character, '$');
  TestMachine t;
  t.Type(0.0, "$");
  t.machine().AdvanceTo(Seconds(0.001));
  EXPECT_TRUE(t.machine().keyboard().isDown(target::scan::kLeftShift));
  EXPECT_EQ(TakeKey(), '$');
}

TEST(Keyboard, ReleaseAllLetsGoOfEveryKeyHeld) {
  target::Keyboard kb;
  kb.Press(0x1E, true, {'a', 0x1E});
  kb.Press(target::scan::kLeftShift, false, {});
  kb.ReleaseAll();
  EXPECT_FALSE(kb.isDown(0x1E));
  EXPECT_FALSE(kb.isDown(target::scan::kLeftShift));
  EXPECT_GE(kb.port60(), 0x80);
  EXPECT_EQ(kb.buffered(), 1u);  // what was typed stays typed
}

}  // namespace
