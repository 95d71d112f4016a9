#include "control/timeline.h"

#include "display/display.h"

void IntroTimeline() {
  // The scenes join here as they land; for now the dialog goes straight to the greeting.
  ClearConsole();
}
