#pragma once

// Runs the show between the dialog and the greeting (or the secret part, which does not return).
void IntroTimeline();
