// Runs the show in a window (SDL2): the show on its own thread on the machine, the window's
// events, presentation and screenshots on the main thread.
#pragma once

#include <functional>

#include "target/runner/options.h"

namespace target {

// Returns the program's exit code; kExitNoDisplay when no window can be opened.
int RunWindow(const Options& options, const std::function<void()>& show);

}  // namespace target
