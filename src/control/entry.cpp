#include "control/entry.h"

#include "control/settings.h"
#include "control/timeline.h"
#include "data/data_files.h"
#include "display/display.h"
#include "music/music.h"

std::uint16_t OutputDevice = 0;
std::uint16_t MixingSpeed = 0;
bool MusicOn = false;
std::string_view ModuleFileName;
std::uint16_t SkipVolumeSlides = 0;
std::uint16_t SongEndMode = 0;
std::uint16_t MusicResult = 0;

namespace {

void StartUpDialog() {
  MusicInit();
  ClearConsole();
  OutputDevice = MusicSelectDevice();
  ClearConsole();
  ConsoleWrite(" Enter mixing speed (6000Hz-22000Hz) : ");
  // The prompt's range is advice: no range test follows.
  MixingSpeed = static_cast<std::uint16_t>(ConsoleReadNumber());
  MusicOn = OutputDevice != kNoSoundDevice;
  ModuleFileName = kModuleFile;
  SkipVolumeSlides = 0;
  SongEndMode = 4;
}

void ClosingGreeting() {
  SetTextColor(7);
  SetColor(7, 0, 0, 0);  // light grey shows entry 7: the lines are written invisibly
  ConsoleWriteLine("");
  ConsoleWriteLine("OLVI wishes you merry, merry, merry, merry, merry x-mas...");
  ConsoleWriteLine("And sooooooooooooo happy new year 1994...");
  ConsoleWriteLine("Remember to watch out for our future products...");
  ConsoleWriteLine("Type OLVI.NFO for information and CONTACT.US! for contacting info!");
  ConsoleWriteLine("");
  for (unsigned v = 0; v <= 45; ++v) {
    SetColor(7, v, v, v);
    WaitMilliseconds(10);
  }
  if (MusicOn) {
    for (int v = 255; v >= 0; --v) {
      const auto level = static_cast<std::uint8_t>(v);
      MusicVolume(level, level, level, level);
      WaitMilliseconds(10);
    }
    // The stop is made here; the snowfall scene's guard against an early end comes out first.
    SetExitProcedure(nullptr);
    MusicStop();
  }
}

}  // namespace

void ProgramEntry() {
  StartUpDialog();
  IntroTimeline();
  ClosingGreeting();
  EndProgram(0);
}
