// The ProTracker 2 playback model for one module: the tracker's per-channel variables, its
// tick routine (tick 0 reads a row and runs the row's setup effects, later ticks run the
// continuous effects), the CIA timer that paces ticks, and a Paula voice for each of the
// module's channels (four on the Amiga, up to kMaxChannels from the PC trackers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/sound/mod_module.h"
#include "target/sound/paula_voice.h"
#include "target/sound/replayer_channel.h"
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

inline constexpr std::uint32_t kCiaClockHz = 709'379;  // PAL E clock that counts the timer down
inline constexpr std::uint32_t kCiaTempoConstant = 1'773'447;  // timer reload = this / BPM

class Replayer {
 public:
  Replayer(const Module& module, ReplayerOptions options);  // keeps a reference to module

  int channelCount() const { return static_cast<int>(channels_.size()); }

  // Mixes the next `frames` output frames, per channel, before panning:
  // out[channelCount() * i + c] = channel c's sample at frame i, sample * volume * level / 256
  // (rounded down), so a full channel spans -kChannelFullScale .. +kChannelFullScale.
  void RenderChannels(std::int32_t* out, std::size_t frames);
  // Interleaved 16-bit stereo, L R R L for each group of four channels, at separationPercent
  // (0 = mono .. 100 = hard left and right; see MixToStereo for the rounding). With
  // Rounding::kEachVoice it is RenderChannels' channels summed per side and panned.
  void RenderStereo(std::int16_t* out, std::size_t frames, int separationPercent,
                    Rounding rounding = Rounding::kSum);
  // 0..255, scales a channel by level / 256 from the next render; until the first call a
  // channel plays at 256 / 256. Channels the module lacks are ignored.
  void SetChannelLevel(int channel, std::uint8_t level);
  bool songEnded() const { return songEnded_; }  // only when !restartAtSongEnd

  // State for tests and tools. A tick is processed when the first frame of its interval is
  // mixed; framesUntilNextTick() frames later the next one will be.
  int orderPosition() const { return song_.songPosition; }  // where the next row will be read
  int row() const { return song_.patternPosition; }
  int playingOrder() const { return playingOrder_; }  // where the cells being played came from
  int playingRow() const { return playingRow_; }
  int tick() const { return song_.counter; }
  int speed() const { return song_.speed; }
  int tempo() const { return tempo_; }  // BPM; a header's timer reload shows as the BPM it nears
  bool filterOn() const { return song_.filterOn; }  // E0x's LED filter switch (state only)
  std::size_t framesUntilNextTick() const { return tickFramesLeft_; }
  std::uint64_t ticksPlayed() const { return ticksPlayed_; }
  // True once the song has come round: a row played again outside a pattern loop (a Bxx back,
  // the order list's end, F00).
  bool songLooped() const { return songLooped_; }
  const ChannelState& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  const PaulaVoice& voice(int c) const { return channels_[static_cast<std::size_t>(c)].voice; }

 private:
  // The tick loop both renders share: runs ticks as their intervals begin and hands mix(at,
  // frames) stretches of at most maxRun frames inside one tick; silence(at) fills the rest once
  // the song has ended.
  template <typename MixFn, typename SilenceFn>
  void Play(std::size_t frames, std::size_t maxRun, MixFn&& mix, SilenceFn&& silence);
  void Tick();
  void PlayRow();
  void AdvanceRow();
  void NextPosition();
  void SongEnd();
  void StartTickInterval();

  ReplayerOptions options_;
  Song song_;
  std::vector<Channel> channels_;
  std::vector<int> levels_;

  int tempo_ = kDefaultTempo;
  std::uint32_t timerReload_ = kCiaTempoConstant / kDefaultTempo;  // paces the tick being started
  int playingOrder_ = 0;
  int playingRow_ = 0;
  bool songEnded_ = false;
  bool songLooped_ = false;
  bool wrapPending_ = false;  // the order list has ended; the next row read wraps or ends the song
  bool firstTick_ = true;
  std::size_t tickFramesLeft_ = 0;
  std::uint64_t tickRemainder_ = 0;
  std::uint64_t ticksPlayed_ = 0;
};

}  // namespace target::sound
