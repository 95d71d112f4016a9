#include "target/runner/script.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "target/runner/printable.h"

namespace target {
namespace {

std::string Trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'n': out += '\r'; break;
      case 'e': out += '\x1b'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, std::string& error) {
  Script script;
  // Editors on some systems begin a UTF-8 file with a byte-order mark; it is no part of line 1.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNumber = 0;
  Nanoseconds last = 0;
  // Where the lines go: before the first seek, or after the latest one (at its target or later).
  InputSchedule* input = &script.input;
  std::vector<Shot>* shots = &script.shots;
  Nanoseconds earliest = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNumber;
    std::string line = raw;
    // A '#' starts a comment, except inside the text of a type action.
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    std::istringstream words(trimmed);
    std::string secondsText, action;
    words >> secondsText >> action;
    char* end = nullptr;
    const double seconds = std::strtod(secondsText.c_str(), &end);
    if (secondsText.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e6)
      return fail(Quoted(secondsText) + " is not a time in seconds");
    const Nanoseconds when = static_cast<Nanoseconds>(seconds * 1e9 + 0.5);
    if (when < last) return fail("times must not go backwards");
    last = when;
    const Nanoseconds at = std::max(when, earliest);
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (action != "type") {
      const auto hash = rest.find('#');
      if (hash != std::string::npos) rest = rest.substr(0, hash);
      rest = Trim(rest);
    }
    if (action == "type") {
      const auto unescaped = Unescape(rest);
      if (!unescaped || unescaped->empty()) return fail("type needs a text (escapes: \\n \\e \\\\)");
      for (const char ch : *unescaped)
        if (!KeyForCharacter(ch)) return fail("cannot type the character " + Quoted(std::string_view(&ch, 1)));
      input->AddTyping(at, *unescaped);  // presses and releases 30 ms apart
    } else if (action == "press" || action == "release" || action == "tap") {
      const auto key = KeyForName(rest);
      if (!key) return fail("unknown key " + Quoted(rest));
      if (action == "press") {
        input->Add({at, InputEvent::Kind::kPress, *key});
      } else if (action == "release") {
        input->Add({at, InputEvent::Kind::kRelease, *key});
      } else {
        input->AddTap(at, *key);
      }
    } else if (action == "break" || action == "quit") {
      if (!rest.empty()) return fail(action + " takes no argument");
      input->Add({at, action == "break" ? InputEvent::Kind::kBreak : InputEvent::Kind::kQuit, {}});
    } else if (action == "shot") {
      if (rest.empty()) return fail("shot needs a file name");
      shots->push_back({at, rest});
    } else if (action == "seek") {
      char* toEnd = nullptr;
      const double toSeconds = std::strtod(rest.c_str(), &toEnd);
      if (rest.empty() || *toEnd != '\0' || !(toSeconds >= 0) || toSeconds > 1e6)
        return fail("seek needs a time in seconds to go to");
      const auto to = static_cast<Nanoseconds>(toSeconds * 1e9 + 0.5);
      input->Add({at, InputEvent::Kind::kSeek, {}, to});
      script.seeks.push_back({at, to, {}, {}});
      input = &script.seeks.back().input;
      shots = &script.seeks.back().shots;
      earliest = to;
      last = 0;  // the lines after it count in the run that goes on from the target
    } else {
      return fail("unknown action " + Quoted(action));
    }
  }
  // Typing and taps may overlap later lines: the schedule keeps its events in time order.
  return script;
}

}  // namespace target
