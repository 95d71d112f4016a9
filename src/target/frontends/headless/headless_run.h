// Runs the show on a headless machine: script input, shots, trace, console on stdout.
#pragma once

#include <functional>

#include "target/runner/options.h"

namespace target {

// Returns the program's exit code.
int RunHeadless(const Options& options, const std::function<void()>& show);

}  // namespace target
