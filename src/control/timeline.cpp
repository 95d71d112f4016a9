#include "control/timeline.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/data_files.h"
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
  UnpackFile(kStillPictureFile, kPictureTemp);
  UnpackFile(kStillPaletteFile, kPaletteTemp);
  // The palette goes first: the snow picture shows in the new colours until it is read over.
  LoadPalette(kPaletteTemp);
  LoadPicture(kPictureTemp);
  WaitMilliseconds(10000);
}

}  // namespace

void IntroTimeline() {
  ClearConsole();
  ScrollerInit();
  if (IsSecretKeyword(FirstParameter())) SecretPart();
  ConsoleWriteLine("Decopressing and loading data... Please wait...");
  UnpackFile(kOpeningLogoFile, kPictureTemp);
  UnpackFile(kOpeningPresentsFile, kPicture2Temp);
  SaveTextPalette();
  SetGraphicsMode();
  OpeningScene();
  // The title's palette travels in the second picture's file.
  UnpackFile(kTitlePictureFile, kPictureTemp);
  UnpackFile(kTitlePaletteFile, kPicture2Temp);
  TitleScene();
  ClearScreen();
  SnowfallScene();
  TenSecondPicture();
  MainScene();
  BlockWipe(20, 20, 0);
  GreetingScene();
  DeleteFile(kPictureTemp);
  DeleteFile(kPicture2Temp);
  DeleteFile(kPaletteTemp);
  SetTextMode();
  RestoreTextPalette();
}
