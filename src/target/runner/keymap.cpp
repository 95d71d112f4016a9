/*
 * Turns a character or a key name into a set-1 make code, a Shift flag and the keystroke that goes
 * with them. KeyForCharacter settles the control characters and the space in a switch, then
 * searches the rows of the main block. KeyForName lowers the name's case and either passes a
 * character on to KeyForCharacter or builds the key itself. Both give nullopt for what they do not
 * know.
 */
#include "target/runner/keymap.h"

#include <cctype>
#include <string>

namespace target {
namespace {

// Unshifted and shifted characters of the main block, by make code.
struct Row {
  std::uint8_t firstCode;
  const char* plain;
  const char* shifted;
};
// A key's make code is its row's first code plus its column, so both strings of a row must keep
// the same order and length: 'e' is at index 2 of the row at 0x10, hence 0x12.
constexpr Row kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

KeyStroke Plain(std::uint8_t code, std::uint8_t ch) { return {code, false, true, {ch, code}}; }
// Character 0 marks a key without a character; the scan code alone tells which it is.
KeyStroke Extended(std::uint8_t code) { return {code, false, true, {0, code}}; }

}  // namespace

std::optional<KeyStroke> KeyForCharacter(char ch) {
  switch (ch) {
    case '\r':
    case '\n':
      return Plain(scan::kEnter, '\r');
    case 27:
      return Plain(scan::kEsc, 27);
    case '\b':
      return Plain(scan::kBackspace, 8);
    case '\t':
      return Plain(scan::kTab, 9);
    case ' ':
      return Plain(scan::kSpace, ' ');
    default:
      break;
  }
  for (const Row& row : kRows) {
    const std::string plain = row.plain, shifted = row.shifted;
    if (auto i = plain.find(ch); i != std::string::npos)
      return Plain(static_cast<std::uint8_t>(row.firstCode + i), static_cast<std::uint8_t>(ch));
    if (auto i = shifted.find(ch); i != std::string::npos) {
      KeyStroke k = Plain(static_cast<std::uint8_t>(row.firstCode + i), static_cast<std::uint8_t>(ch));
      // '!' is at index 0 of the first shifted string: code 0x02, with Shift held.
      k.shift = true;
      return k;
    }
  }
  return std::nullopt;
}

std::optional<KeyStroke> KeyForName(std::string_view name) {
  std::string n;
  for (const char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "esc") return KeyForCharacter(27);
  if (n == "enter") return KeyForCharacter('\r');
  if (n == "space") return KeyForCharacter(' ');
  if (n == "backspace") return KeyForCharacter('\b');
  if (n == "tab") return KeyForCharacter('\t');
  if (n == "up") return Extended(scan::kUp);
  if (n == "down") return Extended(scan::kDown);
  if (n == "left") return Extended(scan::kLeft);
  if (n == "right") return Extended(scan::kRight);
  // By name these are the keypad's keys; the character '+' gives 0x0D with Shift instead.
  if (n == "plus") return Plain(scan::kKeypadPlus, '+');
  if (n == "minus") return Plain(scan::kKeypadMinus, '-');
  if (n.size() >= 2 && n[0] == 'f') {
    int number = 0;
    for (std::size_t i = 1; i < n.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(n[i]))) return std::nullopt;
      number = number * 10 + (n[i] - '0');
      if (number > 12) return std::nullopt;  // no such key, and no overflow on a long run of digits
    }
    // Counts on F1 to F10 having consecutive codes; F11 and F12 lie elsewhere.
    if (number >= 1 && number <= 10) return Extended(static_cast<std::uint8_t>(scan::kF1 + number - 1));
    if (number == 11) return Extended(scan::kF11);
    if (number == 12) return Extended(scan::kF12);
    return std::nullopt;
  }
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) return KeyForCharacter(n[0]);
  return std::nullopt;
}

}  // namespace target
