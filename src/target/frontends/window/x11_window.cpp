#include "target/frontends/window/x11_window.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "target/runner/abrupt_end.h"
#include "target/runner/options.h"

#if defined(XMAS93_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define XMAS93_X11 1
#endif

namespace target {

#ifdef XMAS93_X11
namespace {

std::atomic<bool> windowLost{false};
std::atomic<::Window> watched{0};
XErrorHandler previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  const ::Window window = watched.load();
  // Once the window is gone, every request SDL or the GL driver still makes about it or its
  // resources fails in its own way; none of those is worth more than the close it stands for.
  if (window != 0 && (error->resourceid == window || windowLost.load())) {
    windowLost.store(true);
    return 0;
  }
  return previousHandler ? previousHandler(display, error) : 0;
}

// The connection to the X server broke (the server ended): Xlib ends the process after this
// handler in any case, by default with exit code 1, which is the show's "the music failed".
// End it here instead, as a run without a display ends, and leave nothing behind.
[[noreturn]] int OnXConnectionLost(Display*) {
  std::fprintf(stderr, "xmas93: the display went away (its X server closed the connection)\n");
  CleanUpForAbruptEnd();
  std::_Exit(kExitNoDisplay);
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

bool HasWindowManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;  // no window manager ever announced itself on this server
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data);
  const bool present = status == Success && type == XA_WINDOW && count == 1 && *reinterpret_cast<::Window*>(data) != 0;
  if (data) XFree(data);
  return present;
}

}  // namespace

void WatchForWindowLoss(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return;
  watched.store(info.info.x11.window);
  XErrorHandler previous = XSetErrorHandler(&OnXError);
  if (previous != &OnXError) previousHandler = previous;
  XSetIOErrorHandler(&OnXConnectionLost);
}

bool WindowLost() { return windowLost.load(); }

bool MayRenderOnGpu(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info)) return true;
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return true;
  return false;
}

void CoverDisplayWithoutWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, info) || HasWindowManager(info.info.x11.display)) return;
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
  XMoveResizeWindow(info.info.x11.display, info.info.x11.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XFlush(info.info.x11.display);
}

#else

void WatchForWindowLoss(SDL_Window*) {}
bool WindowLost() { return false; }
bool MayRenderOnGpu(SDL_Window*) { return true; }
void CoverDisplayWithoutWindowManager(SDL_Window*) {}

#endif

}  // namespace target
