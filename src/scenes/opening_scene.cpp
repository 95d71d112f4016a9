#include "scenes/opening_scene.h"

#include <cstdint>

#include "data/data_files.h"
#include "data/pictures.h"
#include "display/display.h"
#include "display/fades.h"

namespace {

// One level per colour 1..7 (index 0 unused so the colour is the index).
std::uint8_t RampLevel[8];

void SetGrey(unsigned index, unsigned level) { SetColor(index, level, level, level); }

void WhiteFlash() {
  for (unsigned i = 0; i <= 255; ++i) SetGrey(i, 63);
  // The loop stops at 1: level 0 is never written, so the first eight entries end at (1, 1, 1).
  for (unsigned v = 63; v >= 1; --v) {
    for (unsigned i = 0; i <= 7; ++i) {
      SetGrey(i, v);
      WaitMilliseconds(10);
    }
  }
}

void RampReveal() {
  for (unsigned i = 0; i <= 255; ++i) SetGrey(i, 0);
  // Both reveals start from full levels; nothing carries over from the first.
  for (int k = 1; k <= 7; ++k) RampLevel[k] = 63;

  for (int s = 1; s <= 7; ++s) {
    SetGrey(static_cast<unsigned>(s), 63);
    for (int k = 1; k <= s - 1; ++k) --RampLevel[k];
    for (int k = s - 1; k >= 1; --k) SetGrey(static_cast<unsigned>(k), RampLevel[k]);
    WaitMilliseconds(50);
  }

  // The test follows the lowering, so colour 7's last written level is 1, not 0.
  do {
    for (int k = 1; k <= 7; ++k) SetGrey(static_cast<unsigned>(k), RampLevel[k]);
    for (int k = 1; k <= 7; ++k)
      if (RampLevel[k] > 0) --RampLevel[k];
    WaitMilliseconds(40);
  } while (RampLevel[7] != 0);
}

}  // namespace

void OpeningScene() {
  WhiteFlash();
  for (unsigned i = 0; i <= 15; ++i) SetGrey(i, 0);
  // Entries 16..255 are still white while the picture is read; the reveal blacks them out.
  LoadPicture(kPictureTemp);
  RampReveal();
  LoadPicture(kPicture2Temp);
  RampReveal();
  WhiteFlash();
}

void TitleScene() {
  LoadPalette(kPicture2Temp);
  for (unsigned i = 0; i <= 255; ++i) SetColor(i, 0, 0, 0);
  LoadPicture(kPictureTemp);
  FadeIn(30, 30);
  WaitMilliseconds(4000);
  FadeOut(30, 30);
}
