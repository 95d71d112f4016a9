// Text from the command line, a script or a file name, made safe to print on a terminal: a
// control byte (an escape sequence in a file name, say) shows as what it is instead of acting.
#pragma once

#include <string>
#include <string_view>

namespace target {

// The text with every ASCII control byte, DEL, C1 control character (U+0080..U+009F) and byte
// that is not part of well-formed UTF-8 written as \xHH; readable UTF-8 passes whole.
std::string Printable(std::string_view text);

// Printable(text) between single quotes, as messages quote what they refuse.
std::string Quoted(std::string_view text);

}  // namespace target
