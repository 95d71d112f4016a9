// What the music is doing, for a viewer's console: where the song is and what each channel
// plays. Read from the replayer after a block is mixed, so it is what is being heard.
#pragma once

#include <array>
#include <cstdint>

namespace target {

namespace sound {
class Module;
class Replayer;
}  // namespace sound

struct ChannelView {
  std::uint16_t period = 0;  // the note's period; 0 = none yet
  std::uint8_t sample = 0;   // 1..31; 0 = none yet
  std::uint8_t volume = 0;   // 0..64
  std::uint8_t meter = 0;    // 0..255: the sound's peak where the voice plays, at its volume and level
};

struct MusicView {
  bool playing = false;
  int order = 0;         // the order position the row being played came from
  int songLength = 0;
  int pattern = 0;
  int row = 0;
  int speed = 0;         // ticks a row
  int tempo = 0;         // BPM
  std::array<ChannelView, 4> channels{};
};

// The replayer's state as a view; `levels` are the kit's four channel levels, packed.
MusicView ReadMusicView(const sound::Module& module, const sound::Replayer& replayer, std::uint32_t levels);

// "C-2", "F#3" for a period of the tracker's three octaves (the nearest note at finetune 0);
// "---" for none. Writes four bytes, the last a 0.
void NoteName(std::uint16_t period, char out[4]);

}  // namespace target
