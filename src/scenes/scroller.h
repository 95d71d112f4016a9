// The one-line scroller along the bottom band of the main scene: one pixel per frame.
#pragma once

void ScrollerInit();  // back to the first character of the text, nothing in the band yet
void ScrollerStep();  // one frame: move the band left by a pixel and enter the next column
