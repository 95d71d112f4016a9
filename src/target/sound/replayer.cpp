// The ticks and the song's flow: the CIA timer that paces ticks, which rows are read when, and
// where the song goes after each one. What a channel does with its row is in replayer_row.cpp,
// replayer_ticks.cpp and replayer_extended.cpp.
#include "target/sound/replayer.h"

#include <algorithm>

namespace target::sound {

namespace {

constexpr std::size_t kMixChunk = 1024;  // frames mixed between packings: the sums stay in the L1 cache

}  // namespace

Replayer::Replayer(const Module& module, ReplayerOptions options)
    : options_(options),
      song_(module),
      channels_(static_cast<std::size_t>(module.channelCount())),
      levels_(channels_.size(), 256) {
  options_.rate = std::clamp(options_.rate, 4000, 96000);
  song_.skipVolumeSlides = options_.skipVolumeSlides;
  // A 15-sample song starts at the timer its header sets, as its tracker played it; an Fxx
  // tempo replaces it from the tick after.
  if (module.startTimerReload() != 0) {
    timerReload_ = module.startTimerReload();
    tempo_ = static_cast<int>(kCiaTempoConstant / timerReload_);
  }
}

void Replayer::SetChannelLevel(int channel, std::uint8_t level) {
  if (channel >= 0 && channel < channelCount()) levels_[static_cast<std::size_t>(channel)] = level;
}

template <typename MixFn, typename SilenceFn>
void Replayer::Play(std::size_t frames, std::size_t maxRun, MixFn&& mix, SilenceFn&& silence) {
  std::size_t done = 0;
  while (done < frames) {
    if (tickFramesLeft_ == 0 && !songEnded_) {
      Tick();
      StartTickInterval();
    }
    if (songEnded_) return silence(done);
    const std::size_t run = std::min({tickFramesLeft_, frames - done, maxRun});
    mix(done, run);
    done += run;
    tickFramesLeft_ -= run;
  }
}

void Replayer::RenderChannels(std::int32_t* out, std::size_t frames) {
  const std::size_t count = channels_.size();
  std::array<std::int32_t, kMixChunk> one;
  Play(
      frames, kMixChunk,
      [&](std::size_t at, std::size_t run) {
        for (std::size_t c = 0; c < count; ++c) {
          // No share for the other side: it is never written, but must be a buffer of `run` frames.
          channels_[c].voice.MixAdd(song_.memory, one.data(), one.data(), run, options_.rate, options_.interpolation,
                                    Rounding::kEachVoice, levels_[c], 0, true);
          for (std::size_t i = 0; i < run; ++i) out[(at + i) * count + c] = one[i];
        }
      },
      [&](std::size_t at) { std::fill(out + count * at, out + count * frames, 0); });
}

void Replayer::RenderStereo(std::int16_t* out, std::size_t frames, int separationPercent, Rounding rounding) {
  const StereoShares shares = SharesFor(separationPercent);
  std::array<std::int32_t, kMixChunk> left, right;
  std::array<PaulaVoice*, kMaxChannels> voices;
  for (std::size_t c = 0; c < channels_.size(); ++c) voices[c] = &channels_[c].voice;
  const std::span<PaulaVoice* const> playing(voices.data(), channels_.size());
  Play(
      frames, kMixChunk,
      [&](std::size_t at, std::size_t run) {
        MixToStereo(playing, levels_, song_.memory, run, options_.rate, options_.interpolation, rounding, shares,
                    left.data(), right.data(), out + 2 * at);
      },
      [&](std::size_t at) { std::fill(out + 2 * at, out + 2 * frames, std::int16_t{0}); });
}

// The CIA timer counts down from 1,773,447 / BPM at 709,379 Hz, so a tick lasts (reload + 1)
// clocks; the remainder carries over, so no tick drifts. The timer takes a new reload value
// only when it next runs out: a tempo set on this tick paces the ticks after it.
void Replayer::StartTickInterval() {
  tickRemainder_ += static_cast<std::uint64_t>(options_.rate) * (timerReload_ + 1u);
  tickFramesLeft_ = static_cast<std::size_t>(tickRemainder_ / kCiaClockHz);
  tickRemainder_ %= kCiaClockHz;
  if (song_.nextTempo != 0) {
    tempo_ = song_.nextTempo;
    timerReload_ = kCiaTempoConstant / static_cast<std::uint32_t>(tempo_);
    song_.nextTempo = 0;
  }
}

void Replayer::Tick() {
  ++ticksPlayed_;
  if (firstTick_) {
    firstTick_ = false;  // the first tick of a song is the first row's tick 0
  } else {
    ++song_.counter;
  }
  if (song_.counter >= song_.speed || song_.counter == 0) {
    song_.counter = 0;
    if (wrapPending_) {
      // The order list ended (or F00) while the last row played on; its ticks are heard, and
      // the song comes round (or ends) only where the next row would be read.
      wrapPending_ = false;
      songLooped_ = true;
      if (!options_.restartAtSongEnd) {
        songEnded_ = true;
        for (Channel& ch : channels_) ch.voice.StopDma();
        return;
      }
    }
    if (song_.patternDelayLeft == 0) {
      PlayRow();
    } else {
      // Tracker quirk: a row repeated by EEx reads no new notes, but its tick 0 runs the
      // continuous effects with the counter at 0, so fine slides, note delays and retriggers
      // come round again.
      for (Channel& ch : channels_) ch.LaterTickEffects(song_);
    }
    AdvanceRow();
  } else {
    for (Channel& ch : channels_) ch.LaterTickEffects(song_);
  }
  if (song_.positionJump) NextPosition();
}

void Replayer::PlayRow() {
  const int pattern = song_.module.order(song_.songPosition);
  playingOrder_ = song_.songPosition;
  playingRow_ = song_.patternPosition;
  // A row heard before (outside a pattern loop) means the song has come round.
  auto& seen = song_.rowsPlayed[static_cast<std::size_t>(song_.songPosition)];
  if (seen.test(static_cast<std::size_t>(song_.patternPosition))) songLooped_ = true;
  seen.set(static_cast<std::size_t>(song_.patternPosition));
  std::array<bool, kMaxChannels> triggered{};
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    triggered[c] = channels_[c].StartRow(song_.module.note(pattern, song_.patternPosition, static_cast<int>(c)), song_);
  }
  // Tracker quirk: DMA goes on for the new notes together; then every channel's registers get
  // its loop, which each voice takes up when its current block ends. A channel that got only
  // an instrument number thus swaps to the new sample's loop once the old sample or loop has
  // played out.
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    if (triggered[c]) channels_[c].voice.StartDma();
  }
  for (Channel& ch : channels_) ch.QueueLoop();
}

void Replayer::AdvanceRow() {
  ++song_.patternPosition;
  if (song_.patternDelay != 0) {
    song_.patternDelayLeft = song_.patternDelay;
    song_.patternDelay = 0;
  }
  // Tracker quirk: while a row delay runs the row is stepped back. Only the last repetition is
  // not: so after a Dxx on a delayed row, whose jump has already happened, the break target
  // row is skipped.
  if (song_.patternDelayLeft != 0 && --song_.patternDelayLeft != 0) --song_.patternPosition;
  if (song_.patternBreak) {
    song_.patternBreak = false;
    song_.patternPosition = song_.breakPosition;
    song_.breakPosition = 0;
  }
  if (song_.patternPosition >= kRowsPerPattern) NextPosition();
}

void Replayer::NextPosition() {
  song_.patternPosition = song_.breakPosition;
  song_.breakPosition = 0;
  song_.positionJump = false;
  song_.songPosition = (song_.songPosition + 1) & 0x7F;
  if (song_.songPosition >= song_.module.songLength()) SongEnd();
}

// The order list has ended (or F00 was met). Tracker quirk: it starts again at order 0
// whatever the module's restart byte says.
void Replayer::SongEnd() {
  song_.songPosition = 0;
  wrapPending_ = true;
}

void Song::SetSpeed(std::uint8_t value) {
  if (value == 0) {
    // F00 ends the song; with restarts on it restarts at order 0 like the order list's end.
    songPosition = module.songLength() - 1;
    breakPosition = 0;
    positionJump = true;
    return;
  }
  if (value < 32) {
    speed = value;
    counter = 0;  // Tracker quirk: a new speed starts the row's tick count again
  } else {
    nextTempo = value;
  }
}

void Song::JumpToOrder(std::uint8_t param) {
  songPosition = (param - 1) & 0xFF;
  breakPosition = 0;  // Tracker quirk: a Bxx right of a Dxx cancels its row
  positionJump = true;
}

void Song::BreakToRow(std::uint8_t param) {
  // Tracker quirk: the row is given in decimal digits, and one past the pattern's end is row 0.
  const int target = (param >> 4) * 10 + (param & 0x0F);
  breakPosition = target > 63 ? 0 : target;
  positionJump = true;
}

}  // namespace target::sound
