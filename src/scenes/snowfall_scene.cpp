#include "scenes/snowfall_scene.h"

#include "control/settings.h"
#include "data/data_files.h"
#include "data/pictures.h"
#include "data/unpack.h"
#include "display/display.h"
#include "display/fades.h"
#include "music/music.h"
#include "music/music_start.h"

std::uint16_t FlakeX[201];
std::uint16_t FlakeY[201];
std::int16_t SnowDelay = 1;

namespace {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kEscape = 27;
constexpr int kFlakes = 200;
constexpr int kLastRow = 187;  // a flake past this row restarts at the top
// A picture with (almost) no black in the flake area would keep the search going for ever;
// after this many tries the flake is placed where the last try put it.
constexpr int kPlacementTries = 1000;

std::uint16_t FlakeOffset(int flake) {
  return static_cast<std::uint16_t>(320u * FlakeY[flake] + FlakeX[flake]);
}

void ActOnKey(std::uint8_t key) {
  switch (key) {
    case '+':
      SnowDelay = SnowDelay > 10 ? static_cast<std::int16_t>(SnowDelay - 10) : std::int16_t{0};
      break;
    case '-':
      // Left to itself the sum would wrap to a negative pause, which "+" and space then treat as
      // small; the longest pause the viewer can ask for is the largest positive one.
      SnowDelay = SnowDelay > 32767 - 10 ? std::int16_t{32767} : static_cast<std::int16_t>(SnowDelay + 10);
      break;
    case ' ':
      SnowDelay = SnowDelay < 15000 ? std::int16_t{10} : std::int16_t{15000};
      break;
    case 't':
    case 'T':
      SnowFill(0);
      break;
    default:
      break;
  }
}

}  // namespace

void MoveFlake(int flake) {
  const std::uint16_t down = RandomBelow(4);
  const std::uint16_t across = static_cast<std::uint16_t>(RandomBelow(4) - 2);
  if (FrameBuffer[FlakeOffset(flake)] == kSnowColour) FrameBuffer[FlakeOffset(flake)] = kBlack;
  FlakeY[flake] = static_cast<std::uint16_t>(FlakeY[flake] + down);
  FlakeX[flake] = static_cast<std::uint16_t>(FlakeX[flake] + across);
  if (FrameBuffer[FlakeOffset(flake)] == kBlack) FrameBuffer[FlakeOffset(flake)] = kSnowColour;
  // The restart comes after the drawing, and the next erase looks at row 0: what the flake drew
  // on rows 188 to 190 stays behind as the pile.
  if (FlakeY[flake] > kLastRow) FlakeY[flake] = 0;
}

void PlaceFlakes() {
  for (int flake = 1; flake <= kFlakes; ++flake) {
    int tries = 0;
    do {
      FlakeX[flake] = static_cast<std::uint16_t>(10 + RandomBelow(290));
      FlakeY[flake] = static_cast<std::uint16_t>(40 + RandomBelow(160));
    } while (FrameBuffer[FlakeOffset(flake)] != kBlack && ++tries < kPlacementTries);
  }
  // Drawn only once every position is chosen, so two flakes may share one.
  for (int flake = 1; flake <= kFlakes; ++flake) FrameBuffer[FlakeOffset(flake)] = kSnowColour;
  FrameBuffer[320 * 145 + 0] = kMarkerColour;
  FrameBuffer[320 * 40 + 300] = kMarkerColour;
}

void SnowFill(std::uint16_t pause) {
  for (int row = 199; row >= 0; --row) {
    for (int column = 0; column <= 319; ++column) {
      std::uint8_t& pixel = FrameBuffer[320 * row + column];
      if (pixel == kBlack) pixel = kSnowColour;
      WaitMilliseconds(pause);
    }
  }
}

void SnowfallLoop(std::int16_t initialDelay) {
  SnowDelay = initialDelay;
  std::uint8_t key = 0;  // no key read yet
  PlaceFlakes();
  do {
    for (int flake = 1; flake <= kFlakes; ++flake) MoveFlake(flake);
    WaitMilliseconds(static_cast<std::uint16_t>(SnowDelay));
    // One character per pass: an extended key's 0 and scan code are judged in two passes.
    if (KeyWaiting()) {
      key = TakeKey();
      ActOnKey(key);
    }
  } while (key != kEscape);
}

void SnowfallScene() {
  SeedRandomFromClock();
  UnpackFile(kSnowPictureFile, kPictureTempLowerCase);
  UnpackFile(kSnowPaletteFile, kPaletteTemp);
  // WorkPalette still holds the title palette: after one delay the black screen jumps to the
  // title's top level and fades down again, on a screen that is all colour 0.
  FadeOut(30, 30);
  LoadPalette(kPaletteTempLowerCase);
  LoadPicture(kPictureTempLowerCase);
  if (MusicOn) {
    StartMusic();
    // Until the ending stops it, the kit owns the timer and the sound device: a failed file
    // operation or a break on the way must not end the program with the music still playing.
    SetExitProcedure(MusicStop);
  }
  SnowfallLoop(1);
  FadeOut(30, 30);
}
