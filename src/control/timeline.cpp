#include "control/timeline.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/pictures.h"
#include "data/unpack.h"
#include "display/block_wipe.h"
#include "display/display.h"
#include "scenes/greeting_scene.h"
#include "scenes/main_scene.h"
#include "scenes/opening_scene.h"
#include "scenes/scroller.h"
#include "scenes/secret_part.h"
#include "scenes/snowfall_scene.h"

namespace {

// The parameter is copied into a string of at most 255 characters and upper-cased in place;
// only a to z change, so the whole parameter has to be the keyword for the test to match.
bool IsSecretKeyword(std::string_view parameter) {
  char copy[255];
  const std::size_t length = parameter.size() < sizeof copy ? parameter.size() : sizeof copy;
  for (std::size_t i = 0; i < length; ++i) {
    const char ch = parameter[i];
    copy[i] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return std::string_view(copy, length) == "WHIM";
}

// 64001 stores: the loop's bound is inclusive, so the first unshown byte is cleared as well.
void ClearScreen() {
  for (std::uint32_t offset = 0; offset <= 64000; ++offset) FrameBuffer[offset] = 0;
}

void TenSecondPicture() {
  UnpackFile("ZEVIZ3.Dat", "Picture.Dat");
  UnpackFile("ZEVIZ3.Pal", "Picture.Pal");
  // The palette goes first: the snow picture shows in the new colours until it is read over.
  LoadPalette("Picture.Pal");
  LoadPicture("Picture.Dat");
  WaitMilliseconds(10000);
}

}  // namespace

void IntroTimeline() {
  ClearConsole();
  ScrollerInit();
  if (IsSecretKeyword(FirstParameter())) SecretPart();
  ConsoleWriteLine("Decopressing and loading data... Please wait...");
  UnpackFile("DATA1", "Picture.Dat");
  UnpackFile("DATA2", "Picture2.Dat");
  SaveTextPalette();
  SetGraphicsMode();
  OpeningScene();
  // The title's palette travels in the second picture's file.
  UnpackFile("1ST.DAT", "Picture.Dat");
  UnpackFile("1ST.PAL", "Picture2.Dat");
  TitleScene();
  ClearScreen();
  SnowfallScene();
  TenSecondPicture();
  MainScene();
  BlockWipe(20, 20, 0);
  GreetingScene();
  DeleteFile("Picture.Dat");
  DeleteFile("Picture2.Dat");
  DeleteFile("Picture.Pal");
  SetTextMode();
  RestoreTextPalette();
}
