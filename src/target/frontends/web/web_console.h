// The viewer's console in the page: the live run's console session, which the page's keys and
// buttons post to, its scrubber seeks through and whose layer it draws over the canvas.
#pragma once

#include "target/runner/console/console_controls.h"

namespace target {

class LiveRun;
class ConsoleSession;

// A live run gets its console when it starts and lets it go when it ends.
ConsoleSession& AttachWebConsole(LiveRun& run);
void DetachWebConsole();
// A console key's action, carried out at the run's next turn (none while no run has a console).
void PostConsoleAction(ConsoleAction action);

}  // namespace target
