#include "scenes/greeting_scene.h"

#include "data/data_files.h"
#include "data/pictures.h"
#include "display/block_wipe.h"
#include "display/display.h"
#include "display/fades.h"

namespace {

void SetPurple(unsigned index, unsigned level) { SetColor(index, level, 0, level); }

void BringUp() {
  for (unsigned v = 0; v <= 63; ++v) {
    SetPurple(1, v);
    SetPurple(3, v);
    WaitMilliseconds(20);
  }
}

// Colour 3 follows colour 1 while that stays above 32 and colour 2 once that passes 30, so at
// the crossing it drops from 33 to 31, skipping 32 there.
void CrossFade() {
  int firstLevel = 63;
  int secondLevel = 0;
  while (secondLevel != 63) {
    SetPurple(1, static_cast<unsigned>(firstLevel));
    if (firstLevel > 32) SetPurple(3, static_cast<unsigned>(firstLevel));
    SetPurple(2, static_cast<unsigned>(secondLevel));
    if (secondLevel > 30) SetPurple(3, static_cast<unsigned>(secondLevel));
    if (firstLevel > 0) --firstLevel;
    ++secondLevel;
    WaitMilliseconds(20);
  }
}

void TakeDown() {
  for (int v = 63; v >= 0; --v) {
    SetPurple(3, static_cast<unsigned>(v));
    SetPurple(2, static_cast<unsigned>(v));
    WaitMilliseconds(20);
  }
}

}  // namespace

void GreetingScene() {
  LoadPalette(kGreetingFirstPaletteFile);
  LoadPicture(kGreetingFirstPictureFile);
  BringUp();
  WaitMilliseconds(8000);
  CrossFade();
  WaitMilliseconds(16000);
  TakeDown();
  BlockWipe(40, 50, 15);
  LoadPalette(kGreetingSecondPaletteFile);
  for (unsigned i = 0; i <= 255; ++i) SetColor(i, 0, 0, 0);
  LoadPicture(kGreetingSecondPictureFile);
  FadeIn(30, 30);
  // Only one waiting key is discarded: the ESC that ended the main scene is usually it, and any
  // further key ends the wait below at once.
  if (KeyWaiting()) TakeKey();
  // The key that ends the wait is left in the buffer.
  while (!KeyWaiting()) {
  }
  FadeOut(30, 30);
}
