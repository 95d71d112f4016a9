// The show's calls into the music kit. The kit probes the sound hardware, shows its own device
// menu, loads and plays a MOD module in the background, and owns the sound device from
// MusicStart to MusicStop.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::uint16_t kNoSoundDevice = 255;  // the menu's "Silence!" row

// MusicStart's results.
inline constexpr std::uint16_t kMusicOk = 0;
inline constexpr std::uint16_t kMusicFileError = 1;      // cannot be opened or read, not a module
inline constexpr std::uint16_t kMusicAlreadyPlaying = 2;
inline constexpr std::uint16_t kMusicOutOfMemory = 4;

void MusicInit();                  // probes the hardware for the menu; prints nothing
std::uint16_t MusicSelectDevice();  // the device menu; the row index, or 255 for "Silence!"
// Channel levels 0 (silent) to 255 (full); a note's volume is scaled by level / 256.
void MusicVolume(std::uint8_t channel1, std::uint8_t channel2, std::uint8_t channel3,
                 std::uint8_t channel4);
std::uint16_t MusicStart(std::uint16_t outputDevice, std::uint16_t mixingSpeed,
                         std::uint16_t skipVolumeSlides, std::uint16_t songEndMode,
                         std::string_view moduleFileName);
void MusicStop();  // does nothing if nothing plays
