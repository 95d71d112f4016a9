#include "scenes/main_scene.h"

void MainScene() {}
