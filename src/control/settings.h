// The start-up settings: written by the dialog, read by the scenes that start the music.
#pragma once

#include <cstdint>
#include <string_view>

extern std::uint16_t OutputDevice;     // the menu's device code; 255 means no sound
extern std::uint16_t MixingSpeed;      // Hz, the low 16 bits of the number typed
extern bool MusicOn;                   // OutputDevice != 255
extern std::string_view ModuleFileName;  // "DATA3"; the show keeps no heap of its own
extern std::uint16_t SkipVolumeSlides;  // 0: play volume slides as written
extern std::uint16_t SongEndMode;      // 4: restart at the first order when the song ends
extern std::uint16_t MusicResult;      // what the last MusicStart returned
