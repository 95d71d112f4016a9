#include "scenes/secret_part.h"

#include "control/settings.h"
#include "data/data_files.h"
#include "data/pictures.h"
#include "data/unpack.h"
#include "display/block_wipe.h"
#include "display/display.h"
#include "display/fades.h"
#include "music/music.h"
#include "music/music_start.h"

namespace {

struct Pixel {
  std::uint16_t x, y;
};

// The little figure, in the order it is drawn.
constexpr Pixel kFigure[] = {
    {136, 160}, {137, 160}, {138, 160}, {139, 160}, {139, 161}, {139, 162}, {139, 163},
    {138, 163}, {137, 163}, {136, 163}, {135, 160}, {135, 161}, {135, 162}, {135, 163},
    {135, 164}, {135, 165}, {135, 166}, {135, 167}, {135, 168}, {134, 167}, {136, 167},
};
constexpr std::uint8_t kFigureColour = 27;
constexpr std::uint16_t kRecolourFirst = 32000, kRecolourLast = 40000;

void GreyLevel(std::uint8_t entry, std::uint8_t level) { SetColor(entry, level, level, level); }

void SetFromWorkPalette(unsigned entry, unsigned fileEntry) {
  SetColor(entry, WorkPalette[3 * fileEntry], WorkPalette[3 * fileEntry + 1], WorkPalette[3 * fileEntry + 2]);
}

// Entries 16 and 48 trade their file colours; 17..47 show the file colours i + j.
void CycleEntry(unsigned i, unsigned j) {
  if (i == 16)
    SetFromWorkPalette(16, 48);
  else if (i == 48)
    SetFromWorkPalette(48, 16);
  else
    SetFromWorkPalette(i, i + j);
  WaitMilliseconds(1);
}

void WriteWarning() {
  ConsoleWriteLine("WARNING!!! This secretpart maybe dangerous to your health...");
  ConsoleWriteLine("Press CTRL-BREAK to stop your trip, or just any key to continue!");
}

// The key is left in the buffer; step 11 takes it.
void WaitForAnyKey() {
  while (!KeyWaiting()) {
  }
}

void WriteHope() {
  ConsoleWriteLine("Hope diz part has no side effects...");
  ConsoleWriteLine("");
  ConsoleWriteLine("Destroying your H.D.D. Please wait several hours...");
}

void ShowFirstPicture() {
  UnpackFile(kSecretFirstPictureFile, kPictureTemp);
  UnpackFile(kSecretFirstPaletteFile, kPaletteTemp);
  SetGraphicsMode();
  LoadPalette(kPaletteTemp);
  LoadPicture(kPictureTemp);
}

// From here on every way out of the part stops the music first: a break noticed at the key of
// step 11 or at the closing lines, or a failed unpack, load or delete.
void StartTheMusic() {
  if (!MusicOn) return;
  StartMusic();
  SetExitProcedure(MusicStop);
}

void RampUp() {
  for (std::uint8_t e = 16; e <= 31; ++e) {
    GreyRampUp(e, static_cast<std::uint8_t>(60 - e));
    WaitMilliseconds(10);
  }
}

void DrawFigure() {
  for (const Pixel p : kFigure) {
    FrameBuffer[static_cast<std::uint16_t>(p.y * 320 + p.x)] = kFigureColour;
    WaitMilliseconds(20);
  }
}

void Recolour() {
  for (std::uint16_t offset = kRecolourFirst; offset <= kRecolourLast; ++offset) {
    if (FrameBuffer[offset] == 2) FrameBuffer[offset] = 15;
    WaitMilliseconds(1);
  }
}

void RampDown() {
  for (std::uint8_t e = 16; e <= 31; ++e) GreyRampDown(e, static_cast<std::uint8_t>(60 - e));
}

// FadeOut starts from the first picture's file colours, so 16..31 jump back up from grey 1.
void ShowSecondPicture() {
  UnpackFile(kSecretSecondPictureFile, kPictureTemp);
  UnpackFile(kSecretSecondPaletteFile, kPaletteTemp);
  FadeOut(30, 30);
  for (std::uint16_t offset = 0; offset < 64000; ++offset) FrameBuffer[offset] = 0;
  LoadPalette(kPaletteTemp);
  SetColor(1, 0, 0, 0);
  LoadPicture(kPictureTemp);
}

// As a rule the key of step 2; a second half or a second key stays and ends the cycling early.
void DiscardOneKey() {
  if (KeyWaiting()) TakeKey();
}

// The key that stops the cycling is never taken.
void CycleUntilKey() {
  do {
    CyclePass();
  } while (!KeyWaiting());
}

void DeleteTemporaryFiles() {
  DeleteFile(kPictureTemp);
  DeleteFile(kPaletteTemp);
}

void WriteClosingLines() {
  SetTextMode();
  ConsoleWriteLine("  Wasn't it just amazing?? NOT! Diz part is made just for fun...");
  ConsoleWriteLine("   So... Don't care about it... We hope ya have merry x-mas...");
  ConsoleWriteLine("    Secret part is tested on animals... So it's not bugfree..");
}

// No volume fade here, unlike the show's own ending.
void StopTheMusic() {
  if (!MusicOn) return;
  SetExitProcedure(nullptr);
  MusicStop();
}

}  // namespace

void GreyRampUp(std::uint8_t entry, std::uint8_t limit) {
  std::uint8_t level = 0;
  do {
    GreyLevel(entry, level);
    ++level;
    WaitMilliseconds(15);
  } while (level != limit);
}

void GreyRampDown(std::uint8_t entry, std::uint8_t start) {
  std::uint8_t level = start;
  do {
    GreyLevel(entry, level);
    --level;
    WaitMilliseconds(15);
  } while (level != 0);
}

void CyclePass() {
  for (unsigned j = 16; j <= 48; ++j)
    for (unsigned i = 16; i <= 48; ++i) CycleEntry(i, j);
  for (unsigned j = 48; j >= 16; --j)
    for (unsigned i = 48; i >= 16; --i) CycleEntry(i, j);
}

void SecretPart() {
  WriteWarning();
  WaitForAnyKey();
  WriteHope();
  ShowFirstPicture();
  StartTheMusic();
  RampUp();
  DrawFigure();
  Recolour();
  RampDown();
  ShowSecondPicture();
  DiscardOneKey();
  CycleUntilKey();
  BlockWipe(40, 50, 15);
  DeleteTemporaryFiles();
  WriteClosingLines();
  StopTheMusic();
  EndProgram(0);
}
