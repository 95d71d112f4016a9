// The window's settings file: $XDG_CONFIG_HOME/xmas93/xmas93.conf (~/.config/... without it),
// one "name=value" a line with the options' long names ("scale=2", "fullscreen=yes",
// "volume=80"), "#" starting a comment line. Only the window's own settings may be there; the
// machine's options are given on the command line only, so that a run repeats exactly.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "target/runner/options.h"

namespace target {

// Where the settings file is, from the environment (nullopt when neither XDG_CONFIG_HOME nor
// HOME says).
std::optional<std::filesystem::path> SettingsPath(const std::function<const char*(const char*)>& environment);

// Applies the settings of `text` to `options`; on a bad line returns false with
// "FILE:LINE: why" in `error`.
bool ApplySettings(std::string_view text, const std::string& fileName, Options& options, std::string& error);

// The options of a window run: the defaults, the settings file's over them (a missing file is
// no error), the command line's over both. nullopt with `error` and `exitCode` (64 a bad
// option or line, 66 a file that exists but cannot be read).
std::optional<Options> OptionsWithSettings(const std::vector<std::string>& args,
                                           const std::optional<std::filesystem::path>& settings,
                                           std::string& error, int& exitCode);

// Sets `changes` (name to value) in the settings file: a line that sets one of them is
// replaced where it is, the others are appended; every other line stays as it was. Written to
// a temporary file beside it, then renamed over it, so an interrupted write loses nothing.
bool WriteSettings(const std::filesystem::path& path, const std::map<std::string, std::string>& changes,
                   std::string& error);

}  // namespace target
