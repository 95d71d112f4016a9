#include "target/services/line_input.h"

#include "target/machine/machine.h"
#include "target/services/bios.h"

namespace target {
namespace {

void Echo(Machine& m, std::string_view text) { BiosTeletype(m, text); }

std::uint8_t NextKey(Machine& m) {
  BiosWaitForKey(m);
  return m.keyboard().TakeKeystroke().character;
}

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

std::string ReadConsoleLine(Machine& m) {
  std::string line;
  // How many columns each stored character's echo took, so Backspace and ESC rub out all of
  // it (a Tab's blanks, a control character's caret and letter).
  std::string echoWidths;
  auto rubOutLast = [&] {
    for (int n = echoWidths.back(); n > 0; --n) Echo(m, "\b \b");
    line.pop_back();
    echoWidths.pop_back();
  };
  for (;;) {
    const std::uint8_t ch = NextKey(m);
    if (ch == '\r') {
      Echo(m, "\r\n");
      return line;
    }
    if (ch == 8) {
      if (!line.empty()) rubOutLast();
    } else if (ch == 27) {
      while (!line.empty()) rubOutLast();
    } else if (ch == 3) {
      m.EndWithBreak();
    } else if (ch != 0 && line.size() < kLineInputMax) {
      // Every other character is kept, control characters included: the number ends at the
      // first of them. DOS echoes a Tab as blanks to the next multiple of eight columns and
      // any other control character as a caret and its letter.
      std::string echo;
      if (ch == '\t')
        echo.assign(static_cast<std::size_t>(8 - m.console().column() % 8), ' ');
      else if (ch < 0x20 || ch == 0x7F)
        echo = {'^', static_cast<char>(ch ^ 0x40)};
      else
        echo = {static_cast<char>(ch)};
      line += static_cast<char>(ch);
      echoWidths += static_cast<char>(echo.size());
      Echo(m, echo);
    }
    // Keys without a character (0: function and cursor keys) are ignored, as DOS does.
  }
}

std::optional<std::int32_t> ParseNumberToken(std::string_view token) {
  if (token.size() > kNumberTokenMax) token = token.substr(0, kNumberTokenMax);
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i < token.size() && token[i] == '$') {
    ++i;
    if (i == token.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (; i < token.size(); ++i) {
      const int d = DigitValue(token[i], 16);
      if (d < 0 || (value >> 28) != 0) return std::nullopt;  // a bad digit, or past 32 bits
      value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
  }
  if (i == token.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < token.size(); ++i) {
    const int d = DigitValue(token[i], 10);
    if (d < 0) return std::nullopt;
    value = value * 10 + d;
    if (value > 2147483647) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int32_t> ReadNumberFromConsole(Machine& m) {
  std::string line;
  std::size_t pos = 0;
  // Skip every character up to and including 20h, reading new lines as they are used up.
  for (;;) {
    while (pos < line.size() && static_cast<unsigned char>(line[pos]) <= 0x20) ++pos;
    if (pos < line.size()) break;
    line = ReadConsoleLine(m);
    pos = 0;
  }
  std::size_t end = pos;
  while (end < line.size() && static_cast<unsigned char>(line[end]) > 0x20) ++end;
  // The rest of the line is discarded with it.
  return ParseNumberToken(std::string_view(line).substr(pos, end - pos));
}

}  // namespace target
