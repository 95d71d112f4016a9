// DOS-style line input on the console and the number conversion of the runtime's Read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace target {

class Machine;

inline constexpr std::size_t kLineInputMax = 127;    // characters a DOS input line holds
inline constexpr std::size_t kNumberTokenMax = 32;   // of a longer token only these count

// One line from the keyboard: keeps and echoes every character (a Tab as blanks, another
// control character as ^X), Backspace removes the last one, ESC clears the line, Enter ends
// it (echoing CR LF). A break request ends the program.
std::string ReadConsoleLine(Machine& machine);

// "+"/"-", then decimal digits within +-(2^31 - 1), or "$" and up to 32 significant bits of
// hexadecimal digits taken as two's complement. Anything else: no value.
std::optional<std::int32_t> ParseNumberToken(std::string_view token);

// Skips blanks and empty lines, converts the next token, discards the rest of its line.
std::optional<std::int32_t> ReadNumberFromConsole(Machine& machine);

}  // namespace target
