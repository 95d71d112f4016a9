#include "target/frontends/window/sdl_keys.h"

#include <array>

#include "target/runner/keymap.h"

namespace target {
namespace {

struct NamedKey {
  SDL_Scancode scancode;
  std::uint8_t makeCode;
};

// Keys that type no character of the main block, with their set-1 make codes (keys that
// send an E0 prefix first are listed by the code that follows it).
constexpr NamedKey kNamedKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_KP_ENTER, 0x1C},  {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_RCTRL, 0x1D},     {SDL_SCANCODE_LSHIFT, 0x2A},    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_LALT, 0x38},      {SDL_SCANCODE_RALT, 0x38},      {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},        {SDL_SCANCODE_F2, 0x3C},        {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},        {SDL_SCANCODE_F5, 0x3F},        {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},        {SDL_SCANCODE_F8, 0x42},        {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},       {SDL_SCANCODE_F11, 0x57},       {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_PAUSE, 0x46},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_DIVIDE, 0x35}, {SDL_SCANCODE_KP_7, 0x47},      {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},      {SDL_SCANCODE_KP_4, 0x4B},      {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},      {SDL_SCANCODE_KP_1, 0x4F},      {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},      {SDL_SCANCODE_KP_0, 0x52},      {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_HOME, 0x47},      {SDL_SCANCODE_UP, 0x48},        {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B},      {SDL_SCANCODE_RIGHT, 0x4D},     {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50},      {SDL_SCANCODE_PAGEDOWN, 0x51},  {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},      {SDL_SCANCODE_APPLICATION, 0x5D},
};

// The character a key of the main block types on the US layout without Shift.
char UsPlainCharacter(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<char>('a' + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<char>('1' + (sc - SDL_SCANCODE_1));
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SPACE: return ' ';
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    case SDL_SCANCODE_RIGHTBRACKET: return ']';
    case SDL_SCANCODE_BACKSLASH: return '\\';
    case SDL_SCANCODE_SEMICOLON: return ';';
    case SDL_SCANCODE_APOSTROPHE: return '\'';
    case SDL_SCANCODE_GRAVE: return '`';
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_SLASH: return '/';
    default: return 0;
  }
}

bool IsModifier(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI: case SDL_SCANCODE_PAUSE:
      return true;
    default:
      return false;
  }
}

bool IsKeypadNumber(SDL_Scancode sc) {
  return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
}

// Whether SDL's text input will bring this key's character.
bool TypesText(SDL_Scancode sc, std::uint16_t mod) {
  if (UsPlainCharacter(sc) != 0) return true;
  switch (sc) {
    case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_KP_MINUS: case SDL_SCANCODE_KP_PLUS:
    case SDL_SCANCODE_KP_DIVIDE:
      return true;
    default:
      return IsKeypadNumber(sc) && (mod & KMOD_NUM);
  }
}

// The keystroke of a key that types no text: Enter, ESC, Backspace and Tab have their
// control characters, the rest (function and cursor keys) give 0 and their scan code.
Keystroke NonTextKeystroke(SDL_Scancode sc, std::uint8_t code) {
  switch (sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return {'\r', code};
    case SDL_SCANCODE_ESCAPE: return {27, code};
    case SDL_SCANCODE_BACKSPACE: return {8, code};
    case SDL_SCANCODE_TAB: return {9, code};
    default: return {0, code};
  }
}

}  // namespace

std::optional<std::uint8_t> SetOneMakeCode(SDL_Scancode sc) {
  if (const char ch = UsPlainCharacter(sc); ch != 0) {
    if (const auto key = KeyForCharacter(ch)) return key->makeCode;
    return std::nullopt;
  }
  for (const NamedKey& k : kNamedKeys)
    if (k.scancode == sc) return k.makeCode;
  return std::nullopt;
}

void SdlKeyTranslator::KeyDown(const SDL_KeyboardEvent& e) {
  const SDL_Scancode sc = e.keysym.scancode;
  const auto code = SetOneMakeCode(sc);
  if (!code) return;
  const std::uint16_t mod = e.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  awaitingText_.reset();
  if (ctrl && (sc == SDL_SCANCODE_C || sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_SCROLLLOCK)) {
    const Keystroke k = sc == SDL_SCANCODE_C ? Keystroke{3, *code} : Keystroke{0, 0};
    input_.Push({KeyEvent::Kind::kBreak, *code, true, k});
    return;
  }
  if (IsModifier(sc)) {
    input_.Push({KeyEvent::Kind::kPress, *code, false, {}});
    return;
  }
  if ((ctrl || alt) && UsPlainCharacter(sc) != 0) {
    // No text comes with Ctrl or Alt: Ctrl and a letter is its control character, the rest
    // give 0 and the scan code.
    const char ch = UsPlainCharacter(sc);
    const bool letter = ch >= 'a' && ch <= 'z';
    const Keystroke k = ctrl && letter ? Keystroke{static_cast<std::uint8_t>(ch & 0x1F), *code} : Keystroke{0, *code};
    input_.Push({KeyEvent::Kind::kPress, *code, true, k});
    return;
  }
  if (!ctrl && !alt && TypesText(sc, mod)) {
    input_.Push({KeyEvent::Kind::kPress, *code, false, {}});
    awaitingText_ = *code;
    return;
  }
  if (sc == SDL_SCANCODE_KP_5) {  // without NumLock it types nothing
    input_.Push({KeyEvent::Kind::kPress, *code, false, {}});
    return;
  }
  input_.Push({KeyEvent::Kind::kPress, *code, true, NonTextKeystroke(sc, *code)});
}

void SdlKeyTranslator::KeyUp(const SDL_KeyboardEvent& e) {
  if (const auto code = SetOneMakeCode(e.keysym.scancode)) input_.Push({KeyEvent::Kind::kRelease, *code, false, {}});
}

void SdlKeyTranslator::TextInput(const char* utf8, std::uint16_t mod) {
  if (mod & (KMOD_CTRL | KMOD_LALT)) return;  // those keys made their keystrokes already
  for (const char* p = utf8; *p; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    if (ch < 0x20 || ch >= 0x7F) continue;  // the machine's keyboard types ASCII only
    std::uint8_t scanCode = 0;
    if (awaitingText_) {
      scanCode = *awaitingText_;
      awaitingText_.reset();
    } else if (const auto key = KeyForCharacter(static_cast<char>(ch))) {
      scanCode = key->makeCode;
    }
    input_.Push({KeyEvent::Kind::kKeystroke, 0, false, {ch, scanCode}});
  }
}

void SdlKeyTranslator::FocusLost() {
  awaitingText_.reset();
  input_.Push({KeyEvent::Kind::kReleaseAll, 0, false, {}});
}

}  // namespace target
