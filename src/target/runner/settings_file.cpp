/*
 * Reads name=value lines into Options and writes changed values back into the same text.
 * OptionsWithSettings reads the file, applies it to default options and hands the result to
 * ParseOptions as the start for the command line. WriteSettings shares the reader but matches
 * lines by name alone, without checking names or values, so a line that ApplySettings would refuse
 * survives a rewrite. Failures come back as a message in the error argument.
 */
#include "target/runner/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "target/runner/option_table.h"
#include "target/runner/printable.h"

namespace target {
namespace {

constexpr std::size_t kMostBytes = 1 << 20;  // a settings file is a few lines; past this, not one

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The name a line sets, or "" for a blank or comment line or one without "=".
std::string_view NameOf(std::string_view line) {
  line = Trimmed(line);
  if (line.empty() || line.front() == '#') return {};
  const auto eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view{} : Trimmed(line.substr(0, eq));
}

// A final newline makes no extra line: "a=1\nb=2\n" gives two lines, and so does the same text
// without its last newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The file's text: nullopt with `error` when it exists but cannot be read whole; "" when it
// does not exist.
std::optional<std::string> ReadText(const std::filesystem::path& path, bool& exists, std::string& error) {
  exists = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file, or a path that runs through something other than a directory, counts as no
    // settings rather than a failure.
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    error = "cannot read the settings file " + Printable(path.string()) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  exists = true;
  std::string text;
  char buffer[4096];
  // The last block is usually short: read then reports failure, but gcount still tells how many
  // bytes arrived, so the tail is appended before the loop ends.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMostBytes) {
      error = "the settings file " + Printable(path.string()) + " is larger than 1 MB: not a settings file";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    error = "cannot read the settings file " + Printable(path.string());
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<std::filesystem::path> SettingsPath(const std::function<const char*(const char*)>& environment) {
  const char* xdg = environment("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only as an absolute path; a relative one is ignored, as the XDG rules say.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "xmas93" / "xmas93.conf";
  // An empty HOME counts as unset; otherwise the path would come out relative to the current
  // directory.
  const char* home = environment("HOME");
  if (home && *home) return std::filesystem::path(home) / ".config" / "xmas93" / "xmas93.conf";
  return std::nullopt;
}

// Lines take effect as they are read, so when this returns false the options already hold the
// settings above the bad line.
bool ApplySettings(std::string_view text, const std::string& fileName, Options& options, std::string& error) {
  int number = 0;
  for (const std::string& raw : Lines(std::string(text))) {
    ++number;
    const std::string where = Printable(fileName) + ":" + std::to_string(number) + ": ";
    const std::string_view line = Trimmed(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = where + "not a setting (name=value): " + Quoted(line);
      return false;
    }
    // The split is at the first "=", so a value may contain more of them: "a = b=c" gives the name
    // "a" and the value "b=c".
    const std::string name(Trimmed(line.substr(0, eq)));
    const std::string value(Trimmed(line.substr(eq + 1)));
    const OptionDef* option = FindOption(name);
    if (!option) {
      error = where + "unknown setting " + Quoted(name);
      return false;
    }
    if (!option->settingsFile) {
      error = where + Printable(name) +
              " is not a window setting: the machine's options are given on the command line only, so that a "
              "run repeats exactly";
      return false;
    }
    // An option without an argument is a switch, and here it must say yes or no. For the others,
    // apply returns null once it has taken the value, or else a text of what would be good, which
    // closes the message.
    if (!option->argument) {
      if (value != "yes" && value != "no") {
        error = where + "bad value for " + Printable(name) + ": " + Quoted(value) + " (yes or no)";
        return false;
      }
      option->set(options, value == "yes");
    } else if (const char* good = option->apply(options, value)) {
      error = where + "bad value for " + Printable(name) + ": " + Quoted(value) + " (" + good + ")";
      return false;
    }
  }
  return true;
}

std::optional<Options> OptionsWithSettings(const std::vector<std::string>& args,
                                           const std::optional<std::filesystem::path>& settings,
                                           std::string& error, int& exitCode) {
  Options start;
  if (settings) {
    bool exists = false;
    const auto text = ReadText(*settings, exists, error);
    if (!text) {
      exitCode = kExitNoInput;
      return std::nullopt;
    }
    // A missing file arrives here as empty text, which has no lines and leaves the defaults alone.
    if (!ApplySettings(*text, settings->string(), start, error)) {
      exitCode = kExitUsage;
      return std::nullopt;
    }
  }
  // Starting from the file's options is what lets the command line win over them.
  auto options = ParseOptions(args, error, OptionSource::kCommandLine, std::move(start));
  if (!options) exitCode = kExitUsage;
  return options;
}

bool WriteSettings(const std::filesystem::path& path, const std::map<std::string, std::string>& changes,
                   std::string& error) {
  bool exists = false;
  const auto text = ReadText(path, exists, error);
  if (!text) return false;
  std::vector<std::string> lines = Lines(*text);
  std::set<std::string> done;
  // Every line that sets a changed name is rewritten, duplicates included, so no older value is
  // left further down. Blank and comment lines have an empty name and stay as they are, provided
  // changes has no empty name.
  for (std::string& line : lines) {
    const auto change = changes.find(std::string(NameOf(line)));
    if (change == changes.end()) continue;
    line = change->first + "=" + change->second;
    done.insert(change->first);
  }
  for (const auto& [name, value] : changes)
    if (!done.count(name)) lines.push_back(name + "=" + value);

  // The error code is not looked at here: without the directory mkstemp fails, and that is what
  // gets reported.
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // mkstemp replaces the X's in this string, so it then holds the real name. Being in the same
  // directory keeps the rename within one file system.
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot keep the settings in " + Printable(path.string()) + ": " + std::strerror(errno);
    return false;
  }
  // The file keeps its permissions; a new one gets the usual ones.
  struct stat old{};
  ::fchmod(fd, exists && ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  bool written = true;
  // write may take only part of the text, so the position moves by what it took; an interrupted
  // call is repeated, and a result of 0 counts as failure.
  for (std::size_t at = 0; written && at < out.size();) {
    const ssize_t n = ::write(fd, out.data() + at, out.size() - at);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) at += static_cast<std::size_t>(n);
  }
  // close comes first in the expression so that it runs even after a failed write, and its own
  // failure counts too.
  written = ::close(fd) == 0 && written;
  // The rename is tried only after a complete write, so a failure leaves the old file in place and
  // only the temporary one is removed.
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot keep the settings in " + Printable(path.string()) + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace target
