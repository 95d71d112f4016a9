// What SDL does not tell about a window on an X server: whether it still exists (a client
// such as `xdotool windowclose` can destroy it, and Xlib's default answer to the errors that
// follow is to end the process with 1), whether the server renders OpenGL on a GPU at all,
// and whether a window manager is there to carry out a switch to full screen. On other video
// drivers every answer is the neutral one.
#pragma once

#include <SDL.h>

namespace target {

// From now on, X errors about `window` mark it lost instead of ending the program.
void WatchForWindowLoss(SDL_Window* window);
bool WindowLost();

// False when the window's X server offers no direct rendering (no DRI2, DRI3 or NVIDIA GLX
// extension): OpenGL there is Mesa's software rasteriser (Xvfb, VNC servers, most remote
// desktops). True where it may be a GPU, and on other video drivers.
bool MayRenderOnGpu(SDL_Window* window);

// Makes a window that SDL has switched to full screen cover its display where no window
// manager does it (a bare X server, a kiosk): SDL only asks the window manager to.
void CoverDisplayWithoutWindowManager(SDL_Window* window);

}  // namespace target
