// Where a key pressed in the window goes: to the window itself (full screen, screenshot,
// recording, mute, volume), to the viewer's console, or to the show. Only the last ever reaches the
// virtual PC.
#pragma once

#include <SDL.h>

#include <optional>

#include "target/runner/console/console_controls.h"

namespace target {

enum class KeyRoute { kFullScreen, kScreenshot, kRecording, kMute, kVolumeDown, kVolumeUp, kConsole, kShow };

KeyRoute RouteKeyDown(SDL_Scancode scancode, Uint16 modifiers);
// The console's action for a key that RouteKeyDown sends to it.
std::optional<ConsoleAction> ConsoleActionOfKey(SDL_Scancode scancode, Uint16 modifiers);

}  // namespace target
