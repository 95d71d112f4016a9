// Reading a script file: any file that reads as a stream (a pipe: --script <(...)), up to a
// size no real script comes near, so that /dev/zero or an endless pipe is refused at once
// instead of filling the memory.
#pragma once

#include <cstddef>
#include <string>

namespace target {

// A whole show, a key every frame, stays under a megabyte.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

enum class ScriptRead { kRead, kCannotRead, kTooLarge };

// The file's text into `text`; on failure the reason in `why` (strerror's, or the limit).
ScriptRead ReadScriptFile(const std::string& path, std::string& text, std::string& why,
                          std::size_t limit = kMaxScriptBytes);

}  // namespace target
