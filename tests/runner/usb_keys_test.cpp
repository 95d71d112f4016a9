// The keys by USB HID usages and KeyboardEvent.code names to set-1 make codes.
#include <gtest/gtest.h>

#include <string>

#include "target/runner/usb_keys.h"
#include "target/runner/keymap.h"

namespace {

using target::KeyOfCode;
using target::KeyOfUsage;
using target::UsbKey;

TEST(UsbKeys, UsagesAndCodeNamesGiveTheSameKeyWithItsSetOneCode) {
  const struct {
    std::uint16_t usage;
    const char* code;
    std::uint8_t makeCode;
    bool extended;
  } kCases[] = {
      {0x04, "KeyA", 0x1E, false},        {0x1D, "KeyZ", 0x2C, false},      {0x27, "Digit0", 0x0B, false},
      {0x28, "Enter", 0x1C, false},       {0x58, "NumpadEnter", 0x1C, true}, {0x52, "ArrowUp", 0x48, true},
      {0x60, "Numpad8", 0x48, false},     {0x54, "NumpadDivide", 0x35, true}, {0x38, "Slash", 0x35, false},
      {0xE4, "ControlRight", 0x1D, true}, {0xE0, "ControlLeft", 0x1D, false}, {0x48, "Pause", 0x46, false},
      {0x45, "F12", 0x58, false},         {0x64, "IntlBackslash", 0x56, false}, {0xE7, "MetaRight", 0x5C, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    const UsbKey* byUsage = KeyOfUsage(c.usage);
    ASSERT_NE(byUsage, nullptr);
    EXPECT_EQ(byUsage, KeyOfCode(c.code));
    EXPECT_EQ(byUsage->makeCode, c.makeCode);
    EXPECT_EQ(byUsage->extended, c.extended);
  }
  EXPECT_EQ(KeyOfUsage(0x90), nullptr);       // Lang1: the PC keyboard has none
  EXPECT_EQ(KeyOfCode("Lang1"), nullptr);
  EXPECT_EQ(KeyOfUsage(0x46), nullptr);       // PrintScreen stays the front end's own
}

// What each typing key types on the US layout is what the scripts' key map makes of that
// character: the same key, so a script and a viewer press the same codes.
TEST(UsbKeys, TypingKeysAgreeWithTheUsLayoutOfTheKeyMap) {
  int typing = 0;
  for (std::uint16_t usage = 0; usage < 0x100; ++usage) {
    const UsbKey* key = KeyOfUsage(usage);
    if (!key || key->kind != UsbKey::Kind::kTyping || key->plain == 0) continue;
    ++typing;
    SCOPED_TRACE(std::string(key->code));
    const auto stroke = target::KeyForCharacter(key->plain);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->makeCode, key->makeCode);
    EXPECT_FALSE(stroke->shift);
    EXPECT_EQ(stroke->keystroke.character, static_cast<std::uint8_t>(key->plain));
  }
  EXPECT_EQ(typing, 26 + 10 + 12);  // letters, digits, space and the eleven punctuation keys
}

}  // namespace
