// The viewer's console in the page: the live run's console session, which the page's keys and
// buttons post to, its scrubber seeks through and whose layer it draws over the canvas.
#pragma once

namespace target {

class LiveRun;
class ConsoleSession;

// A live run gets its console when it starts and lets it go when it ends.
ConsoleSession& AttachWebConsole(LiveRun& run);
void DetachWebConsole();

}  // namespace target
