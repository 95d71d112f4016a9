#include "scenes/scroller.h"

void ScrollerInit() {}
void ScrollerStep() {}
