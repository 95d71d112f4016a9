/*
 * Routes a pressed key by the first rule that matches: the window's own shortcuts, then the
 * console's bindings, and the show for what is left.
 */
#include "target/frontends/window/key_routes.h"

namespace target {

std::optional<ConsoleAction> ConsoleActionOfKey(SDL_Scancode scancode, Uint16 modifiers) {
  // SDL's scan codes are the USB HID usages the console's keys are named by.
  return ConsoleActionFor(static_cast<std::uint16_t>(scancode), (modifiers & KMOD_CTRL) != 0,
                          (modifiers & KMOD_ALT) != 0);
}

KeyRoute RouteKeyDown(SDL_Scancode scancode, Uint16 modifiers) {
  // Both masks cover the left and the right key, so either side counts.
  const bool alt = (modifiers & KMOD_ALT) != 0, ctrl = (modifiers & KMOD_CTRL) != 0;
  if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) return KeyRoute::kFullScreen;
  // Print Screen counts with any modifiers, F5 only with Ctrl.
  if (scancode == SDL_SCANCODE_PRINTSCREEN || (ctrl && scancode == SDL_SCANCODE_F5)) return KeyRoute::kScreenshot;
  if (ctrl && scancode == SDL_SCANCODE_F7) return KeyRoute::kRecording;
  if (ctrl && scancode == SDL_SCANCODE_F8) return KeyRoute::kMute;
  if (ctrl && scancode == SDL_SCANCODE_F9) return KeyRoute::kVolumeDown;
  if (ctrl && scancode == SDL_SCANCODE_F10) return KeyRoute::kVolumeUp;
  // Asked after the window's shortcuts, so a console binding cannot take one of them over.
  if (ConsoleActionOfKey(scancode, modifiers)) return KeyRoute::kConsole;
  return KeyRoute::kShow;
}

}  // namespace target
