// The replayer's two halves below its public face: the song (where playback is, what steers
// it, the sample memory) and a channel (the tracker's variables for it and the Paula voice it
// drives). A channel's effects work on the channel itself and reach the song only for what the
// tracker keeps song-wide: the tick counter, jumps, breaks, loops, delays and speed.
//
// What runs when, one file each: replayer.cpp the ticks and the song's flow, replayer_row.cpp a
// row's tick 0, replayer_ticks.cpp the later ticks, replayer_extended.cpp the E commands.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "target/sound/mod_module.h"
#include "target/sound/paula_voice.h"

namespace target::sound {

inline constexpr int kDefaultSpeed = 6;
inline constexpr int kDefaultTempo = 125;  // BPM

// One channel's variables, named as the tracker names them.
struct ChannelState {
  Note note;                     // the cell being played; 3xx clears its param after use
  std::uint32_t start = 0;       // sample start (byte offset in sample memory), moved by 9xx
  std::uint16_t length = 0;      // words to play from start
  std::uint32_t loopStart = 0;   // where the voice goes when the block ends
  std::uint16_t loopLength = 0;  // replen, words
  std::uint32_t waveStart = 0;   // EFx's cursor in the loop
  std::uint16_t period = 0;      // the note's period; effects write the voice, not this, where ProTracker does
  std::uint16_t wantedPeriod = 0;  // tone portamento target; 0 = none
  std::uint8_t finetune = 0;
  std::uint8_t volume = 0;
  std::uint8_t instrument = 0;   // the last sample number read (0 = none yet)
  std::uint8_t tonePortDirection = 0;  // 1 = sliding up (period falling)
  std::uint8_t tonePortSpeed = 0;
  std::uint8_t vibratoCommand = 0;  // speed in the high nibble, depth in the low
  std::uint8_t vibratoPosition = 0;
  std::uint8_t tremoloCommand = 0;
  std::uint8_t tremoloPosition = 0;
  std::uint8_t waveControl = 0;  // vibrato waveform in bits 0-2, tremolo in bits 4-6
  std::uint8_t glissFunk = 0;    // glissando in the low nibble, EFx speed in the high
  std::uint8_t funkOffset = 0;
  std::uint8_t sampleOffset = 0;  // last 9xx parameter
  std::uint8_t patternLoopRow = 0;
  std::uint8_t loopCount = 0;
  bool delayedNoteWaiting = false;  // an EDx note set up on tick 0 and not yet played
};

// The song being played: its module, the sample memory the voices read, where playback is and
// what the effects have asked of the row flow for the end of this tick.
struct Song {
  explicit Song(const Module& m) : module(m), memory(m.sampleData().begin(), m.sampleData().end()) {}

  bool tickZero() const { return counter == 0; }
  void SetSpeed(std::uint8_t value);    // Fxx
  void JumpToOrder(std::uint8_t param);  // Bxx
  void BreakToRow(std::uint8_t param);   // Dxx

  const Module& module;
  std::vector<std::int8_t> memory;  // EFx inverts bytes of it, as on the Amiga
  bool skipVolumeSlides = false;
  int speed = kDefaultSpeed;
  int nextTempo = 0;  // a tempo Fxx set on this tick (0: none) paces ticks from the next one
  int counter = 0;
  int songPosition = 0;
  int patternPosition = 0;
  int breakPosition = 0;
  bool positionJump = false;
  bool patternBreak = false;  // E6x's in-pattern jump
  int patternDelay = 0;       // EEx just read
  int patternDelayLeft = 0;   // repetitions still to come
  bool filterOn = false;
  // Rows heard since the song last came round (outside pattern loops).
  std::array<std::bitset<kRowsPerPattern>, kOrderListSize> rowsPlayed{};
};

class Channel : public ChannelState {
 public:
  // Tick 0 of a row: reads the cell, loads its instrument, sets up its note and runs the row's
  // setup effects. True when the note is to start: the caller starts DMA for every such channel
  // together, then queues each channel's loop.
  bool StartRow(const Note& cell, Song& song);
  void QueueLoop() {
    voice.SetPointer(loopStart);
    voice.SetLengthWords(loopLength);
  }
  // Every tick but a row's first, and a delayed row's repeated tick 0.
  void LaterTickEffects(Song& song);

  PaulaVoice voice;

 private:
  void LoadInstrument(const SampleHeader& sample);
  void SetPeriodFromNote(const Song& song);
  void TickZeroEffects(Song& song);
  void ExtendedEffect(Song& song);
  void Retrigger();
  void SetTonePortamento();
  void SampleOffset();
  void TonePortamento();
  void Vibrato();
  void Tremolo();
  void Arpeggio(int counter);
  void PortaUp(std::uint8_t amount);
  void PortaDown(std::uint8_t amount);
  void VolumeSlide(std::uint8_t param);
  void VolumeUp(std::uint8_t amount);
  void VolumeDown(std::uint8_t amount);
  void UpdateFunk(std::vector<std::int8_t>& memory);
};

}  // namespace target::sound
