// A key (here by its KeyboardEvent.code, the window's SDL_Scancode naming the same key), what the
// layout typed and the modifiers, to the machine's keyboard events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "target/runner/key_translation.h"

namespace {

using target::BrowserKeyDown;
using target::KeyEvents;
using target::BrowserKeyUp;
using target::KeyModifiers;
using target::KeyEvent;
using target::kTypedNothing;

// [kind, make code, gives a keystroke, character, scan code] of each event.
using Rows = std::vector<std::vector<int>>;
// Turns the events into plain numbers, so that whole lists compare with one EXPECT_EQ and a
// failure prints them. Only the first `count` entries are read.
Rows RowsOf(const KeyEvents& events) {
  Rows rows;
  for (int i = 0; i < events.count; ++i) {
    const KeyEvent& e = events.events[i];
    // The kind goes in as its enumerator's number, so reordering the enum breaks the rows: 0 is a
    // press, 1 a release, 2 a typed character and 3 a break. The keystroke is listed even when the
    // flag is 0, as a typed character carries one.
    rows.push_back({static_cast<int>(e.kind), e.makeCode, e.givesKeystroke ? 1 : 0, e.keystroke.character,
                    e.keystroke.scanCode});
  }
  return rows;
}

// A key that types text gives two events, the press and then the character: KeyQ typing 'a' is a
// press of 0x10 with no keystroke, then 'a' with scan code 0x10. Enter, the cursor keys and most
// Ctrl or Alt chords give one press that carries its keystroke itself.
TEST(KeyTranslation, KeyDownGivesTheUsKeysCodeAndWhatTheLayoutTyped) {
  constexpr KeyModifiers kNone{}, kCtrl{true, false, false}, kAlt{false, true, false};
  // AltGr comes with Ctrl and Alt set too, so the third member has to win over them; otherwise
  // AltGr and C would be taken for Ctrl+C.
  constexpr KeyModifiers kAltGr{true, true, true};
  const struct {
    const char* why;
    const char* code;
    // The character's code, or one of the target's marks for nothing typed and for a character
    // that comes later.
    int typed;
    KeyModifiers modifiers;
    // An empty list means that the key gives the machine no event at all.
    Rows want;
  } kCases[] = {
      {"a letter", "KeyA", 'a', kNone, {{0, 0x1E, 0, 0, 0}, {2, 0, 0, 'a', 0x1E}}},
      {"a French layout: the US key, its own character", "KeyQ", 'a', kNone, {{0, 0x10, 0, 0, 0}, {2, 0, 0, 'a', 0x10}}},
      {"Shift's character", "Equal", '+', kNone, {{0, 0x0D, 0, 0, 0}, {2, 0, 0, '+', 0x0D}}},
      {"the keypad's plus", "NumpadAdd", '+', kNone, {{0, 0x4E, 0, 0, 0}, {2, 0, 0, '+', 0x4E}}},
      {"Enter", "Enter", kTypedNothing, kNone, {{0, 0x1C, 1, 13, 0x1C}}},
      {"the keypad's Enter", "NumpadEnter", kTypedNothing, kNone, {{0, 0x1C, 1, 13, 0x1C}}},
      {"ESC", "Escape", kTypedNothing, kNone, {{0, 0x01, 1, 27, 0x01}}},
      {"Backspace", "Backspace", kTypedNothing, kNone, {{0, 0x0E, 1, 8, 0x0E}}},
      {"Tab", "Tab", kTypedNothing, kNone, {{0, 0x0F, 1, 9, 0x0F}}},
      {"a cursor key", "ArrowUp", kTypedNothing, kNone, {{0, 0x48, 1, 0, 0x48}}},
      {"a function key", "F1", kTypedNothing, kNone, {{0, 0x3B, 1, 0, 0x3B}}},
      {"a keypad digit without NumLock", "Numpad8", kTypedNothing, kNone, {{0, 0x48, 1, 0, 0x48}}},
      {"keypad 5 without NumLock types nothing", "Numpad5", kTypedNothing, kNone, {{0, 0x4C, 0, 0, 0}}},
      {"a modifier", "ShiftLeft", kTypedNothing, kNone, {{0, 0x2A, 0, 0, 0}}},
      {"a modifier with Ctrl", "AltLeft", kTypedNothing, kCtrl, {{0, 0x38, 0, 0, 0}}},
      {"Ctrl+C", "KeyC", 'c', kCtrl, {{3, 0x2E, 1, 3, 0x2E}}},
      {"Ctrl+Pause is Ctrl-Break", "Pause", kTypedNothing, kCtrl, {{3, 0x46, 1, 0, 0}}},
      {"Ctrl+ScrollLock is Ctrl-Break", "ScrollLock", kTypedNothing, kCtrl, {{3, 0x46, 1, 0, 0}}},
      {"Pause alone", "Pause", kTypedNothing, kNone, {{0, 0x46, 0, 0, 0}}},
      {"Ctrl and a letter: its control character", "KeyA", 'a', kCtrl, {{0, 0x1E, 1, 1, 0x1E}}},
      {"Ctrl and a digit: 0 and the scan code", "Digit2", '2', kCtrl, {{0, 0x03, 1, 0, 0x03}}},
      {"Alt: 0 and the scan code", "KeyX", 'x', kAlt, {{0, 0x2D, 1, 0, 0x2D}}},
      {"AltGr types its character", "KeyQ", '@', kAltGr, {{0, 0x10, 0, 0, 0}, {2, 0, 0, '@', 0x10}}},
      {"AltGr and C is no break", "KeyC", 'c', kAltGr, {{0, 0x2E, 0, 0, 0}, {2, 0, 0, 'c', 0x2E}}},
      {"a keypad operator with Ctrl types its character", "NumpadAdd", '+', kCtrl,
       {{0, 0x4E, 0, 0, 0}, {2, 0, 0, '+', 0x4E}}},
      {"a character beyond ASCII: the key alone", "KeyE", 0xE9, kNone, {{0, 0x12, 0, 0, 0}}},
      {"a character still to come: the key alone", "KeyE", target::kTypedLater, kNone, {{0, 0x12, 0, 0, 0}}},
      {"a keypad digit with NumLock, its digit to come", "Numpad5", target::kTypedLater, kNone, {{0, 0x4C, 0, 0, 0}}},
      {"a key the PC keyboard lacks", "Lang1", kTypedNothing, kNone, {}},
      {"PrintScreen stays the page's", "PrintScreen", kTypedNothing, kNone, {}},
      {"a code's prefix is no key", "Key", 'a', kNone, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    // The full list is compared, so an event too many or in the wrong order fails, not only a
    // missing one.
    EXPECT_EQ(RowsOf(BrowserKeyDown(c.code, c.typed, c.modifiers)), c.want);
  }
}

// A release needs only the key's code, and its row has no keystroke.
TEST(KeyTranslation, KeyUpReleasesTheMakeCodeOfPcKeysOnly) {
  EXPECT_EQ(RowsOf(BrowserKeyUp("ArrowLeft")), (Rows{{1, 0x4B, 0, 0, 0}}));
  // The right Ctrl releases 0x1D, the make code it shares with the left one.
  EXPECT_EQ(RowsOf(BrowserKeyUp("ControlRight")), (Rows{{1, 0x1D, 0, 0, 0}}));
  // Its press gives no event either, so the machine sees neither half of the key.
  EXPECT_EQ(RowsOf(BrowserKeyUp("Lang1")), Rows{});
}

}  // namespace
