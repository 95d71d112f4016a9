// Where a key pressed in a live front end goes: to the front end itself (full screen, a
// screenshot, the recording, the sound), to the viewer's console, or to the show; only the show's
// keys ever reach the virtual PC. Keys are named by USB HID usage, which SDL_Scancode numbers
// and KeyboardEvent.code names, so the window and the page route through the same rules.
//
// A key's repeats and its release go where its press went: a key the show saw pressed is
// released to the show even if the console opened or Ctrl went down meanwhile, and neither a
// console key's nor a front-end key's release ever reaches the show.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "target/runner/console/console_controls.h"
#include "target/runner/console/console_view.h"

namespace target {

enum class KeyRoute : std::uint8_t {
  kShow,
  kConsole,
  kFullScreen,
  kScreenshot,
  kRecording,
  kMute,
  kVolumeDown,
  kVolumeUp,
  kBrowser,  // the page leaves it to the browser (its full screen, its tools)
};

struct KeyChord {
  bool ctrl = false;
  bool alt = false;
};

enum class FrontEnd : std::uint8_t { kWindow = 1, kPage = 2 };

// A key of the front ends' own: it matches with Ctrl (or Alt) held when it needs it, whatever
// else is held.
struct FrontEndKey {
  std::uint16_t usage;
  std::string_view code;  // its KeyboardEvent.code, for keys the PC keyboard lacks (PrtScr)
  bool ctrl, alt;         // needed held
  KeyRoute route;
  bool repeats;           // carried out again at each repeat while held
  std::uint8_t frontEnds;  // FrontEnd bits: which have it
};

// Every front-end key: the window has the volume keys, the page leaves F11 and F12 to the browser.
std::span<const FrontEndKey> FrontEndKeys();
// A front end's lines in the console's help, after the console's own.
std::vector<HostKeyHelp> FrontEndKeysHelp(FrontEnd frontEnd);

struct KeyDecision {
  KeyRoute route = KeyRoute::kShow;
  // Whether the front end carries it out now: false for a repeat of a key that does not repeat,
  // or a console key with no run left to move. The key is taken all the same.
  bool act = false;
  std::optional<ConsoleAction> console;  // what to post, for kConsole with act
};

class KeyRouter {
 public:
  explicit KeyRouter(FrontEnd frontEnd) : frontEnd_(frontEnd) {}

  KeyDecision Down(std::uint16_t usage, KeyChord chord, bool repeat);
  // Where the release goes: where its press went (for a press not seen, the show's unless the
  // browser has the key).
  KeyRoute Up(std::uint16_t usage);
  // The front end lost the focus: every key is up.
  void ReleaseAll() { held_.clear(); }
  // Once the show has ended, the console only shows or hides what it draws.
  void SetShowEnded(bool ended) { ended_ = ended; }
  // Without a console (the page's before a run and after it) its keys are not taken: they go
  // where they would without it.
  void SetConsoleAvailable(bool available) { consoleAvailable_ = available; }

 private:
  const FrontEndKey* OwnKey(std::uint16_t usage, KeyChord chord) const;
  const FrontEndKey* OwnKey(std::uint16_t usage, KeyRoute route) const;
  KeyRoute RouteOfPress(std::uint16_t usage, KeyChord chord) const;
  std::optional<ConsoleAction> ConsoleActionToPost(std::uint16_t usage, KeyChord chord, bool repeat) const;

  FrontEnd frontEnd_;
  std::map<std::uint16_t, KeyRoute> held_;  // the keys down and where their presses went
  bool ended_ = false;
  bool consoleAvailable_ = true;
};

}  // namespace target
