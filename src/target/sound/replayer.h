// The ProTracker 2 playback model for one module: the tracker's per-channel variables, its
// tick routine (tick 0 reads a row and runs the row's setup effects, later ticks run the
// continuous effects), the CIA timer that paces ticks, and four Paula voices that mix.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/sound/mod_module.h"
#include "target/sound/paula_voice.h"
#include "target/sound/stereo_pan.h"

namespace target::sound {

struct ReplayerOptions {
  int rate = 44100;  // output sample rate, any rate 4000..96000 (clamped into that range)
  Interpolation interpolation = Interpolation::kNearest;
  bool skipVolumeSlides = false;  // ignore effect Axy only (5xy and 6xy keep their slides)
  // Order list end (and F00) restart at order 0; the module's restart byte is ignored. When
  // false, either ends the song: the voices fall silent and songEnded() turns true.
  bool restartAtSongEnd = true;
};

inline constexpr int kDefaultSpeed = 6;
inline constexpr int kDefaultTempo = 125;            // BPM
inline constexpr std::uint32_t kCiaClockHz = 709'379;  // PAL E clock that counts the timer down
inline constexpr std::uint32_t kCiaTempoConstant = 1'773'447;  // timer reload = this / BPM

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

class Replayer {
 public:
  Replayer(const Module& module, ReplayerOptions options);  // keeps a reference to module

  // Mixes the next `frames` output frames, per channel, before panning:
  // out[4 * i + c] = channel c's sample at frame i, sample * volume * level / 256, so a full
  // channel spans -kChannelFullScale .. +kChannelFullScale.
  void RenderChannels(std::int32_t* out, std::size_t frames);
  // The same sound as RenderChannels followed by PanToStereo (to within one step of 16 bits),
  // mixed straight into the two sides: interleaved 16-bit stereo, Amiga panning at
  // separationPercent (0 = mono .. 100 = hard left and right).
  void RenderStereo(std::int16_t* out, std::size_t frames, int separationPercent);
  // 0..255, scales channel 0..3 by level / 256 from the next RenderChannels call; until the
  // first call a channel plays at 256 / 256.
  void SetChannelLevel(int channel, std::uint8_t level);
  bool songEnded() const { return songEnded_; }  // only when !restartAtSongEnd

  // State for tests and tools. A tick is processed when the first frame of its interval is
  // mixed; framesUntilNextTick() frames later the next one will be.
  int orderPosition() const { return songPosition_; }  // where the next row will be read
  int row() const { return patternPosition_; }
  int playingOrder() const { return playingOrder_; }  // where the cells being played came from
  int playingRow() const { return playingRow_; }
  int tick() const { return counter_; }
  int speed() const { return speed_; }
  int tempo() const { return tempo_; }
  bool filterOn() const { return filterOn_; }  // E0x's LED filter switch (state only)
  std::size_t framesUntilNextTick() const { return tickFramesLeft_; }
  std::uint64_t ticksPlayed() const { return ticksPlayed_; }
  // True once the song has come round: a row played again outside a pattern loop (a Bxx back,
  // the order list's end, F00).
  bool songLooped() const { return songLooped_; }
  const ChannelState& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  const PaulaVoice& voice(int c) const { return voices_[static_cast<std::size_t>(c)]; }

 private:
  void Tick();
  void PlayRow();
  void PlayVoice(int c, const Note& cell);
  void SetPeriodFromNote(ChannelState& ch);
  void TriggerVoice(int c);
  void AdvanceRow();
  void NextPosition();
  void SongEnd();
  void TickZeroEffects(int c);
  void LaterTickEffects(int c);
  void ExtendedEffect(int c);
  void SetSpeed(std::uint8_t value);
  void SetTonePortamento(ChannelState& ch);
  void TonePortamento(int c);
  void Vibrato(int c);
  void Tremolo(int c);
  void Arpeggio(int c);
  void PortaUp(int c, std::uint8_t amount);
  void PortaDown(int c, std::uint8_t amount);
  void VolumeSlide(int c, std::uint8_t param);
  void VolumeUp(int c, std::uint8_t amount);
  void VolumeDown(int c, std::uint8_t amount);
  void SampleOffset(ChannelState& ch);
  void UpdateFunk(ChannelState& ch);
  void StartTickInterval();

  const Module& module_;
  ReplayerOptions options_;
  std::vector<std::int8_t> memory_;  // sample memory; EFx inverts bytes of it, as on the Amiga
  std::array<ChannelState, kChannels> channels_{};
  std::array<PaulaVoice, kChannels> voices_{};
  std::array<int, kChannels> levels_{256, 256, 256, 256};

  int speed_ = kDefaultSpeed;
  int tempo_ = kDefaultTempo;
  int nextTempo_ = kDefaultTempo;  // a tempo set on this tick paces ticks from the next one
  int counter_ = 0;
  int songPosition_ = 0;
  int patternPosition_ = 0;
  int breakPosition_ = 0;
  int playingOrder_ = 0;
  int playingRow_ = 0;
  bool positionJump_ = false;
  bool patternBreak_ = false;  // E6x's in-pattern jump
  int patternDelay_ = 0;       // EEx just read
  int patternDelayLeft_ = 0;   // repetitions still to come
  std::uint8_t lowMask_ = 0xFF;
  bool triggeredThisRow_ = false;  // PlayVoice started its voice's note
  bool filterOn_ = false;
  bool songEnded_ = false;
  bool songLooped_ = false;
  bool wrapPending_ = false;  // the order list has ended; the next row read wraps or ends the song
  bool firstTick_ = true;
  std::size_t tickFramesLeft_ = 0;
  std::uint64_t tickRemainder_ = 0;
  std::uint64_t ticksPlayed_ = 0;
  std::array<std::bitset<kRowsPerPattern>, kOrderListSize> rowsPlayed_{};
};

}  // namespace target::sound
