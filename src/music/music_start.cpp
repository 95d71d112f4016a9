/*
 * Sorts the kit's start result into a plain return to the calling scene or a fatal exit with one
 * console line.
 */
#include "music/music_start.h"

#include "control/settings.h"
#include "display/display.h"
#include "music/music.h"

void StartMusic() {
  MusicVolume(255, 255, 255, 255);
  MusicResult = MusicStart(OutputDevice, MixingSpeed, SkipVolumeSlides, SongEndMode, ModuleFileName);
  const char* message = nullptr;
  switch (MusicResult) {
    case kMusicOk:
      return;
    case kMusicFileError:
      message = "Error in music file!";
      break;
    case kMusicAlreadyPlaying:
      message = "????ERROR????";
      break;
    case kMusicOutOfMemory:
      message = "Not enought memory to play muzax!";
      break;
    default:
      return;  // the kit returns no other value
  }
  // The calling scenes are already showing graphics, so the mode switch must precede the message.
  SetTextMode();
  ConsoleWriteLine(message);
  // Callers register MusicStop only after StartMusic returns, so this exit comes before that
  // registration.
  EndProgram(1);
}
