// The main scene: copper bars waving through the picture, the scroller and three layers of
// drifting snow, until ESC.
#pragma once

void MainScene();
