// The viewer's console drawn by the host over the picture, never into the emulated frame: a
// status panel (time, frame, rates, chapter and step, the last scan code, how the viewer
// watches), the DAC as a 16x16 grid with the entries written in the last frame outlined, the
// music (song position, speed, tempo, per channel note, sample, volume and a level meter), a
// timeline of the chapters reached, and on demand a help panel of the host keys. One drawing
// serves the window, the page and headless shots and videos: the layer is the output's size,
// and the panels keep to its edges at a whole-number scale of an 8x8 font.
#pragma once

#include "target/runner/console/console_view.h"
#include "target/runner/console/overlay_layer.h"

namespace target {

// Where the panels go on a layer of this size (for tests and for front ends that take clicks).
struct ConsoleLayout {
  int unit = 1;  // one pixel of the 640x480 design
  Rect status, palette, paletteGrid, music, timeline, timelineBar, help;
  int paletteCell = 8;  // pitch of the grid's cells, in pixels
};
ConsoleLayout LayoutConsole(int width, int height, const ConsoleView& view);

// Clears the layer and draws the console on it.
void DrawConsole(const ConsoleView& view, OverlayLayer& layer);

// The emulated moment a point on the timeline bar stands for (the page's scrubber, a click).
Nanoseconds TimelineMoment(const ConsoleLayout& layout, const ConsoleView& view, int x);

}  // namespace target
