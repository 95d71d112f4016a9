#include "target/frontends/window/sdl_drivers.h"

#include <dlfcn.h>
#include <strings.h>

#include <array>

namespace target {
namespace {

bool Set(const EnvironmentLookup& env, const char* name) {
  const char* value = env(name);
  return value != nullptr && *value != '\0';
}

// Variadic like ALSA's handler type; what it is told is dropped.
extern "C" void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::vector<std::string> VideoDriversToTry(const EnvironmentLookup& env) {
  if (Set(env, "SDL_VIDEODRIVER")) return {env("SDL_VIDEODRIVER")};
  std::vector<std::string> drivers;
  if (Set(env, "DISPLAY")) drivers.emplace_back("x11");
  // Without WAYLAND_DISPLAY the client library looks for its default socket in XDG_RUNTIME_DIR.
  if (Set(env, "WAYLAND_DISPLAY") || Set(env, "XDG_RUNTIME_DIR")) drivers.emplace_back("wayland");
  // A console without a display server: the picture goes straight to the screen through DRM.
  drivers.emplace_back("KMSDRM");
  return drivers;
}

bool ShowsAWindow(std::string_view driver) {
  static constexpr std::array<std::string_view, 5> kShowing = {"x11", "wayland", "KMSDRM", "windows", "cocoa"};
  for (std::string_view name : kShowing)
    if (name.size() == driver.size() && ::strncasecmp(name.data(), driver.data(), name.size()) == 0) return true;
  return false;
}

std::string NoDisplayReason(const EnvironmentLookup& env, std::string_view sdlError) {
  if (Set(env, "SDL_VIDEODRIVER") && !ShowsAWindow(env("SDL_VIDEODRIVER")))
    return std::string("SDL_VIDEODRIVER=") + env("SDL_VIDEODRIVER") + " shows no window";
  if (!Set(env, "DISPLAY") && !Set(env, "WAYLAND_DISPLAY")) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return std::string(sdlError.empty() ? "no video driver could open it" : sdlError);
}

bool IsSoftwareGlRenderer(std::string_view glRenderer) {
  for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "Basic Render Driver"})
    if (glRenderer.find(software) != std::string_view::npos) return true;
  return false;
}

void SilenceAlsaDiagnostics() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // The very library SDL uses (linked or loaded by name, it is one copy in the process); never
  // unloaded, so the handler stays valid.
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;  // no ALSA on this host: nothing to silence
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaDiagnostic);
}

}  // namespace target
