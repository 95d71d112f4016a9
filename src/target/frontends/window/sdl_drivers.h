// Which of SDL's drivers the window may run on. SDL falls back to drivers that draw nowhere
// (offscreen, dummy) when no display answers, and a show nobody can see is worse than the
// refusal that suggests --headless; the host's sound libraries may also chatter on stderr
// when there is no sound card, which a window user needs to hear of once, not nine times.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace target {

// Reads an environment variable: nullptr when unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Video drivers to try, in order. The viewer's SDL_VIDEODRIVER is honoured as given;
// otherwise only the drivers with a display to connect to, so that a probe that cannot work
// prints nothing (Wayland's client library complains on stderr without XDG_RUNTIME_DIR).
std::vector<std::string> VideoDriversToTry(const EnvironmentLookup& env);

// Whether pictures drawn through `driver` reach a screen.
bool ShowsAWindow(std::string_view driver);

// The reason for refusing when no driver from VideoDriversToTry showed a window.
std::string NoDisplayReason(const EnvironmentLookup& env, std::string_view sdlError);

// Whether an OpenGL driver that names itself so rasterises on the CPU (Mesa's llvmpipe,
// softpipe and swrast, Windows' basic render driver).
bool IsSoftwareGlRenderer(std::string_view glRenderer);

// Stops ALSA's library from writing its own diagnostics to stderr (on a host without a sound
// card it prints nine lines while SDL probes it); the audio output reports the outcome itself.
void SilenceAlsaDiagnostics();

}  // namespace target
