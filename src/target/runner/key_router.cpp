#include "target/runner/key_router.h"

namespace target {
namespace {

// USB HID keyboard usages (Keyboard/Keypad page).
constexpr std::uint16_t kUsageEnter = 0x28, kUsageF5 = 0x3E, kUsageF7 = 0x40, kUsageF8 = 0x41;
constexpr std::uint16_t kUsageF9 = 0x42, kUsageF10 = 0x43, kUsageF11 = 0x44, kUsageF12 = 0x45;
constexpr std::uint16_t kUsagePrintScreen = 0x46, kUsageKeypadEnter = 0x58;

constexpr std::uint8_t kBoth = static_cast<std::uint8_t>(FrontEnd::kWindow) | static_cast<std::uint8_t>(FrontEnd::kPage);
constexpr auto kWindowOnly = static_cast<std::uint8_t>(FrontEnd::kWindow);
constexpr auto kPageOnly = static_cast<std::uint8_t>(FrontEnd::kPage);

// The volume keys repeat while held; the rest act once a press. The page has no volume of its
// own (the system's serves).
constexpr FrontEndKey kKeys[] = {
    {kUsageEnter, "Enter", false, true, KeyRoute::kFullScreen, false, kBoth},
    {kUsageKeypadEnter, "NumpadEnter", false, true, KeyRoute::kFullScreen, false, kBoth},
    {kUsagePrintScreen, "PrintScreen", false, false, KeyRoute::kScreenshot, false, kBoth},
    {kUsageF5, "F5", true, false, KeyRoute::kScreenshot, false, kBoth},
    {kUsageF7, "F7", true, false, KeyRoute::kRecording, false, kBoth},
    {kUsageF8, "F8", true, false, KeyRoute::kMute, false, kBoth},
    {kUsageF9, "F9", true, false, KeyRoute::kVolumeDown, true, kWindowOnly},
    {kUsageF10, "F10", true, false, KeyRoute::kVolumeUp, true, kWindowOnly},
    {kUsageF11, "F11", false, false, KeyRoute::kBrowser, false, kPageOnly},
    {kUsageF12, "F12", false, false, KeyRoute::kBrowser, false, kPageOnly},
};

struct HelpLine {
  HostKeyHelp help;
  std::uint8_t frontEnds;
};
constexpr HelpLine kHelp[] = {
    {{"Alt+Enter", "full screen and back"}, kBoth},
    {{"PrtScr, Ctrl+F5", "a screenshot"}, kBoth},
    {{"Ctrl+F7", "start or stop a recording"}, kBoth},
    {{"Ctrl+F8", "mute and sound again"}, kBoth},
    {{"Ctrl+F9, F10", "the volume down and up"}, kWindowOnly},
};

bool Has(std::uint8_t frontEnds, FrontEnd frontEnd) { return (frontEnds & static_cast<std::uint8_t>(frontEnd)) != 0; }

}  // namespace

std::span<const FrontEndKey> FrontEndKeys() { return kKeys; }

std::vector<HostKeyHelp> FrontEndKeysHelp(FrontEnd frontEnd) {
  std::vector<HostKeyHelp> out;
  for (const HelpLine& line : kHelp)
    if (Has(line.frontEnds, frontEnd)) out.push_back(line.help);
  return out;
}

const FrontEndKey* KeyRouter::OwnKey(std::uint16_t usage, KeyChord chord) const {
  for (const FrontEndKey& k : kKeys)
    if (Has(k.frontEnds, frontEnd_) && k.usage == usage && (!k.ctrl || chord.ctrl) && (!k.alt || chord.alt)) return &k;
  return nullptr;
}

const FrontEndKey* KeyRouter::OwnKey(std::uint16_t usage, KeyRoute route) const {
  for (const FrontEndKey& k : kKeys)
    if (Has(k.frontEnds, frontEnd_) && k.usage == usage && k.route == route) return &k;
  return nullptr;
}

KeyRoute KeyRouter::RouteOfPress(std::uint16_t usage, KeyChord chord) const {
  if (const FrontEndKey* own = OwnKey(usage, chord)) return own->route;
  if (consoleAvailable_ && ConsoleActionFor(usage, chord.ctrl, chord.alt)) return KeyRoute::kConsole;
  return KeyRoute::kShow;
}

// A repeat acts while the chord still holds (Ctrl let go, the key stops stepping) and only for
// the keys that repeat.
std::optional<ConsoleAction> KeyRouter::ConsoleActionToPost(std::uint16_t usage, KeyChord chord, bool repeat) const {
  const auto action = ConsoleActionFor(usage, chord.ctrl, chord.alt);
  if (!action || !consoleAvailable_) return std::nullopt;
  if (repeat && !ConsoleKeyOfUsage(usage)->repeats) return std::nullopt;
  if (ended_ && !OnlyDrawingChanges(*action)) return std::nullopt;
  return action;
}

KeyDecision KeyRouter::Down(std::uint16_t usage, KeyChord chord, bool repeat) {
  KeyDecision d;
  const auto held = held_.find(usage);
  // A repeat of a key pressed before the front end had the focus is routed as a press would be.
  const bool follows = repeat && held != held_.end();
  d.route = follows ? held->second : RouteOfPress(usage, chord);
  held_[usage] = d.route;
  switch (d.route) {
    case KeyRoute::kShow:
      d.act = true;  // the show's own repeats are its typematic
      break;
    case KeyRoute::kBrowser:
      d.act = false;
      break;
    case KeyRoute::kConsole:
      d.console = ConsoleActionToPost(usage, chord, repeat);
      d.act = d.console.has_value();
      break;
    default: {
      const FrontEndKey* own = OwnKey(usage, d.route);
      d.act = !repeat || (own && own->repeats);
      break;
    }
  }
  return d;
}

KeyRoute KeyRouter::Up(std::uint16_t usage) {
  const auto held = held_.find(usage);
  // A release whose press was not seen: the browser's keys stay the browser's.
  if (held == held_.end()) return OwnKey(usage, KeyRoute::kBrowser) ? KeyRoute::kBrowser : KeyRoute::kShow;
  const KeyRoute route = held->second;
  held_.erase(held);
  return route;
}

}  // namespace target
