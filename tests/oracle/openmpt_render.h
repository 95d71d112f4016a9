// The reference renderings: libopenmpt playing a module the way the comparisons need it —
// no interpolation (a held sample, like our nearest mode), no volume ramping, channels panned
// hard left and right as on the Amiga, one channel alone when asked. Test code only: nothing of
// libopenmpt reaches xmas93.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "oracle/row_timeline.h"

namespace oracle {

struct ReferenceSettings {
  int rate = 44100;
  int solo = 0;             // 1.. plays that channel alone (the others muted); 0 = all
  double maxSeconds = 600;  // a song whose end libopenmpt does not find stops here
  int repeats = 0;          // further runs of the song after the first
};

// Interleaved stereo frames, until the song's end (libopenmpt's idea of it) or maxSeconds.
// Empty when libopenmpt does not load the bytes.
std::vector<float> RenderReference(std::span<const std::uint8_t> bytes, const ReferenceSettings& settings);

// Where libopenmpt begins each row, to the frame (read a frame at a time), until its song's
// end or maxSeconds.
std::vector<RowStart> ReferenceRowStarts(std::span<const std::uint8_t> bytes, int rate, double maxSeconds);

// How many channels libopenmpt plays the module with (0 when it does not load it).
int ReferenceChannelCount(std::span<const std::uint8_t> bytes);

// The library's version, as it reports it.
std::string ReferenceVersion();

// libopenmpt's own playing time of the song, in seconds (0 when it does not load).
double ReferenceDurationSeconds(std::span<const std::uint8_t> bytes);

}  // namespace oracle
