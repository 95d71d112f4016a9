#include "target/sound/replayer.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "target/sound/period_table.h"

namespace target::sound {
namespace {

constexpr std::uint8_t kVibratoRetainBit = 0x04;  // waveform +4: keep the position on a new note
constexpr std::uint8_t kTremoloRetainBit = 0x40;

bool Empty(const Note& n) { return n.period == 0 && n.sample == 0 && n.effect == 0 && n.param == 0; }

// The first entry of a finetune row that a period is not below: the tracker's way of finding
// a note. The row's terminating 0 ends every search.
int FindInRow(int row, std::uint16_t period) {
  for (int i = 0; i < kPeriodRowStride; ++i)
    if (period >= kPeriodTable[static_cast<std::size_t>(row + i)]) return i;
  return kNotesPerFinetune - 1;
}

std::uint16_t TableAt(int index) { return kPeriodTable[static_cast<std::size_t>(index)]; }

}  // namespace

Replayer::Replayer(const Module& module, ReplayerOptions options)
    : module_(module), options_(options), memory_(module.sampleData().begin(), module.sampleData().end()) {
  options_.rate = std::clamp(options_.rate, 4000, 96000);
}

void Replayer::SetChannelLevel(int channel, std::uint8_t level) {
  if (channel >= 0 && channel < kChannels) levels_[static_cast<std::size_t>(channel)] = level;
}

void Replayer::RenderChannels(std::int32_t* out, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames) {
    if (tickFramesLeft_ == 0 && !songEnded_) {
      Tick();
      StartTickInterval();
    }
    if (songEnded_) {
      std::fill(out + 4 * done, out + 4 * frames, 0);
      return;
    }
    const std::size_t run = std::min(tickFramesLeft_, frames - done);
    for (int c = 0; c < kChannels; ++c) {
      voices_[static_cast<std::size_t>(c)].Mix(memory_, out + 4 * done + static_cast<std::size_t>(c), 4, run,
                                               options_.rate, options_.interpolation,
                                               levels_[static_cast<std::size_t>(c)]);
    }
    done += run;
    tickFramesLeft_ -= run;
  }
}

namespace {
// sum >> 15, saturated to 16 bits; eight at a time where the CPU packs with saturation.
void SaturateTo16(const std::int32_t* sums, std::size_t count, std::int16_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)), 15);
    const __m128i b = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 4)), 15);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
  }
#endif
  for (; i < count; ++i) out[i] = static_cast<std::int16_t>(std::clamp(sums[i] >> 15, -32768, 32767));
}
}  // namespace

void Replayer::RenderStereo(std::int16_t* out, std::size_t frames, int separationPercent) {
  // In 1/128ths, as PanToStereo: each side keeps `own` of its channels and takes `other` of the
  // far side's; with the voices' sample * volume * level (up to 2^21) that leaves 15 bits to
  // shift off, and four voices at full scale still fit in 32 bits.
  const int separation = std::clamp(separationPercent, 0, 100);
  const int own = (100 + separation) * 128 / 100;
  const int other = 256 - own;
  constexpr std::size_t kChunk = 256;
  std::array<std::int32_t, 2 * kChunk> sums;  // interleaved left and right
  std::size_t done = 0;
  while (done < frames) {
    if (tickFramesLeft_ == 0 && !songEnded_) {
      Tick();
      StartTickInterval();
    }
    if (songEnded_) {
      std::fill(out + 2 * done, out + 2 * frames, std::int16_t{0});
      return;
    }
    const std::size_t run = std::min({tickFramesLeft_, frames - done, kChunk});
    // Channels 1 and 2 come first and write their sides (1 left, 2 right); 4 and 3 add to them.
    // Amiga panning: 1 and 4 left, 2 and 3 right. With a share for the far side, 1 must not
    // add to the right before 2 has written it, so then both sides start cleared.
    const bool share = other != 0;
    if (share) std::fill_n(sums.begin(), 2 * run, 0);
    for (int c : {0, 1, 3, 2}) {
      const int side = (c == 0 || c == 3) ? 0 : 1;
      const int level = levels_[static_cast<std::size_t>(c)];
      voices_[static_cast<std::size_t>(c)].MixAdd(memory_, sums.data() + side, sums.data() + (1 - side), run,
                                                   options_.rate, options_.interpolation, level * own,
                                                   level * other, !share && c < 2);
    }
    SaturateTo16(sums.data(), 2 * run, out + 2 * done);
    done += run;
    tickFramesLeft_ -= run;
  }
}

// The CIA timer counts down from 1,773,447 / BPM at 709,379 Hz, so a tick lasts (reload + 1)
// clocks; the remainder carries over, so no tick drifts. The timer takes a new reload value
// only when it next runs out: a tempo set on this tick paces the ticks after it.
void Replayer::StartTickInterval() {
  const std::uint64_t reload = kCiaTempoConstant / static_cast<std::uint32_t>(tempo_);
  tickRemainder_ += static_cast<std::uint64_t>(options_.rate) * (reload + 1);
  tickFramesLeft_ = static_cast<std::size_t>(tickRemainder_ / kCiaClockHz);
  tickRemainder_ %= kCiaClockHz;
  tempo_ = nextTempo_;
}

void Replayer::Tick() {
  ++ticksPlayed_;
  if (firstTick_) {
    firstTick_ = false;  // the first tick of a song is the first row's tick 0
  } else {
    ++counter_;
  }
  if (counter_ >= speed_ || counter_ == 0) {
    counter_ = 0;
    if (wrapPending_) {
      // The order list ended (or F00) while the last row played on; its ticks are heard, and
      // the song comes round (or ends) only where the next row would be read.
      wrapPending_ = false;
      songLooped_ = true;
      if (!options_.restartAtSongEnd) {
        songEnded_ = true;
        for (PaulaVoice& voice : voices_) voice.StopDma();
        return;
      }
    }
    if (patternDelayLeft_ == 0) {
      PlayRow();
    } else {
      // A row repeated by EEx reads no new notes, but its tick 0 runs the continuous effects
      // with the counter at 0, so fine slides, note delays and retriggers come round again.
      for (int c = 0; c < kChannels; ++c) LaterTickEffects(c);
    }
    AdvanceRow();
  } else {
    for (int c = 0; c < kChannels; ++c) LaterTickEffects(c);
  }
  if (positionJump_) NextPosition();
}

void Replayer::PlayRow() {
  const int pattern = module_.order(songPosition_);
  playingOrder_ = songPosition_;
  playingRow_ = patternPosition_;
  // A row heard before (outside a pattern loop) means the song has come round.
  auto& seen = rowsPlayed_[static_cast<std::size_t>(songPosition_)];
  if (seen.test(static_cast<std::size_t>(patternPosition_))) songLooped_ = true;
  seen.set(static_cast<std::size_t>(patternPosition_));
  std::array<bool, kChannels> triggered{};
  for (int c = 0; c < kChannels; ++c) {
    PlayVoice(c, module_.note(pattern, patternPosition_, c));
    triggered[static_cast<std::size_t>(c)] = triggeredThisRow_;
  }
  // DMA goes on for the new notes together; then every channel's registers get its loop, which
  // each voice takes up when its current block ends. A channel that got only an instrument
  // number thus swaps to the new sample's loop once the old sample or loop has played out.
  for (int c = 0; c < kChannels; ++c) {
    if (triggered[static_cast<std::size_t>(c)]) voices_[static_cast<std::size_t>(c)].StartDma();
  }
  for (int c = 0; c < kChannels; ++c) {
    const ChannelState& ch = channels_[static_cast<std::size_t>(c)];
    voices_[static_cast<std::size_t>(c)].SetPointer(ch.loopStart);
    voices_[static_cast<std::size_t>(c)].SetLengthWords(ch.loopLength);
  }
}

void Replayer::PlayVoice(int c, const Note& cell) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  PaulaVoice& voice = voices_[static_cast<std::size_t>(c)];
  triggeredThisRow_ = false;
  if (Empty(ch.note)) voice.SetPeriod(ch.period);  // after an empty cell, undo any vibrato
  // A delayed note whose row ended first (EDx at or past the speed) is still heard from this
  // row's first tick when this row brings no note: not restarted, the voice keeps its sample
  // and place and takes the note's pitch, like an instant portamento. A new note, delayed or
  // not, replaces it.
  if (ch.delayedNoteWaiting && cell.period == 0) voice.SetPeriod(ch.period);
  ch.delayedNoteWaiting = false;
  ch.note = cell;

  // An instrument number loads the sample's settings at once, note or not, delayed or not.
  // A cell's two nibbles can name up to 255; numbers past the last slot are no instrument.
  if (cell.sample != 0 && cell.sample <= kMaxSamples) {
    const SampleHeader& sample = module_.sample(cell.sample);
    ch.instrument = cell.sample;
    ch.start = sample.offset;
    ch.length = sample.lengthWords;
    ch.finetune = sample.finetune;
    ch.volume = sample.volume;
    if (sample.repeatWords != 0) {
      // A looped sample plays only up to its loop end, then the loop.
      ch.loopStart = sample.offset + 2u * sample.repeatWords;
      ch.length = static_cast<std::uint16_t>(sample.repeatWords + sample.replenWords);
    } else {
      ch.loopStart = sample.offset;
    }
    ch.waveStart = ch.loopStart;
    ch.loopLength = sample.replenWords;
    voice.SetVolume(ch.volume);
  }

  if (cell.period == 0) return TickZeroEffects(c);
  const bool setFinetune = cell.effect == 0xE && (cell.param >> 4) == 0x5;
  if (setFinetune) {
    ch.finetune = cell.param & 0x0F;
  } else if (cell.effect == 0x3 || cell.effect == 0x5) {
    // A note beside a tone portamento is its target, not a new note.
    SetTonePortamento(ch);
    return TickZeroEffects(c);
  } else if (cell.effect == 0x9) {
    // 9xx moves the start before the note plays and, through TickZeroEffects below, once
    // more after: the next note without an instrument starts twice as far in.
    TickZeroEffects(c);
  }
  SetPeriodFromNote(ch);
  if (cell.effect == 0xE && (cell.param >> 4) == 0xD) {  // EDx plays it later
    ch.delayedNoteWaiting = true;
    return TickZeroEffects(c);
  }

  voice.StopDma();
  if (!(ch.waveControl & kVibratoRetainBit)) ch.vibratoPosition = 0;
  if (!(ch.waveControl & kTremoloRetainBit)) ch.tremoloPosition = 0;
  voice.SetPointer(ch.start);
  voice.SetLengthWords(ch.length);
  voice.SetPeriod(ch.period);
  triggeredThisRow_ = true;
  TickZeroEffects(c);
}

// Notes are written with finetune 0 periods; the note's place in that row picks the period
// from the sample's finetune row.
void Replayer::SetPeriodFromNote(ChannelState& ch) {
  const int index = FindInRow(PeriodRow(0), ch.note.period);
  ch.period = TableAt(PeriodRow(ch.finetune) + index);
}

void Replayer::TriggerVoice(int c) {
  const ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  PaulaVoice& voice = voices_[static_cast<std::size_t>(c)];
  voice.StopDma();
  voice.SetPointer(ch.start);
  voice.SetLengthWords(ch.length);
  voice.SetPeriod(ch.period);
  voice.StartDma();
  voice.SetPointer(ch.loopStart);
  voice.SetLengthWords(ch.loopLength);
}

void Replayer::AdvanceRow() {
  ++patternPosition_;
  if (patternDelay_ != 0) {
    patternDelayLeft_ = patternDelay_;
    patternDelay_ = 0;
  }
  // While a row delay runs the row is stepped back. Only the last repetition is not: so after
  // a Dxx on a delayed row, whose jump has already happened, the break target row is skipped.
  if (patternDelayLeft_ != 0 && --patternDelayLeft_ != 0) --patternPosition_;
  if (patternBreak_) {
    patternBreak_ = false;
    patternPosition_ = breakPosition_;
    breakPosition_ = 0;
  }
  if (patternPosition_ >= kRowsPerPattern) NextPosition();
}

void Replayer::NextPosition() {
  patternPosition_ = breakPosition_;
  breakPosition_ = 0;
  positionJump_ = false;
  songPosition_ = (songPosition_ + 1) & 0x7F;
  if (songPosition_ >= module_.songLength()) SongEnd();
}

// The order list has ended (or F00 was met). The tracker starts again at order 0 whatever the
// module's restart byte says.
void Replayer::SongEnd() {
  songPosition_ = 0;
  wrapPending_ = true;
}

// Effects read on tick 0, after the row's note (if any) has been set up.
void Replayer::TickZeroEffects(int c) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  UpdateFunk(ch);
  const std::uint8_t param = ch.note.param;
  switch (ch.note.effect) {
    case 0x9:
      return SampleOffset(ch);
    case 0xB:
      songPosition_ = (param - 1) & 0xFF;
      breakPosition_ = 0;  // a Bxx right of a Dxx cancels its row
      positionJump_ = true;
      return;
    case 0xD: {
      const int target = (param >> 4) * 10 + (param & 0x0F);
      breakPosition_ = target > 63 ? 0 : target;
      positionJump_ = true;
      return;
    }
    case 0xE:
      return ExtendedEffect(c);
    case 0xF:
      return SetSpeed(param);
    case 0xC:
      ch.volume = std::min<std::uint8_t>(param, 64);
      voices_[static_cast<std::size_t>(c)].SetVolume(ch.volume);
      return;
    default:
      voices_[static_cast<std::size_t>(c)].SetPeriod(ch.period);
  }
}

// Effects on every tick but a row's first (and on a delayed row's repeated tick 0).
void Replayer::LaterTickEffects(int c) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  PaulaVoice& voice = voices_[static_cast<std::size_t>(c)];
  UpdateFunk(ch);
  const std::uint8_t param = ch.note.param;
  // Tremolo writes only the voice's volume; every other row's later ticks put the channel's
  // own volume back, so a tremolo that ends leaves its last level for one tick 0 at most.
  if (ch.note.effect != 0x7) voice.SetVolume(ch.volume);
  if (ch.note.effect == 0 && param == 0) return voice.SetPeriod(ch.period);
  switch (ch.note.effect) {
    case 0x0:
      return Arpeggio(c);
    case 0x1: {
      const std::uint8_t amount = param & lowMask_;
      lowMask_ = 0xFF;
      return PortaUp(c, amount);
    }
    case 0x2: {
      const std::uint8_t amount = param & lowMask_;
      lowMask_ = 0xFF;
      return PortaDown(c, amount);
    }
    case 0x3:
      if (param != 0) {
        ch.tonePortSpeed = param;
        ch.note.param = 0;
      }
      return TonePortamento(c);
    case 0x4:
      if (param & 0x0F) ch.vibratoCommand = static_cast<std::uint8_t>((ch.vibratoCommand & 0xF0) | (param & 0x0F));
      if (param & 0xF0) ch.vibratoCommand = static_cast<std::uint8_t>((ch.vibratoCommand & 0x0F) | (param & 0xF0));
      return Vibrato(c);
    case 0x5:
      TonePortamento(c);
      return VolumeSlide(c, param);
    case 0x6:
      Vibrato(c);
      return VolumeSlide(c, param);
    case 0xE:
      return ExtendedEffect(c);  // leaves the voice's period as the last effect set it
    default:
      break;
  }
  voice.SetPeriod(ch.period);
  if (ch.note.effect == 0x7) {
    if (param & 0x0F) ch.tremoloCommand = static_cast<std::uint8_t>((ch.tremoloCommand & 0xF0) | (param & 0x0F));
    if (param & 0xF0) ch.tremoloCommand = static_cast<std::uint8_t>((ch.tremoloCommand & 0x0F) | (param & 0xF0));
    Tremolo(c);
  } else if (ch.note.effect == 0xA && !options_.skipVolumeSlides) {
    VolumeSlide(c, param);
  }
}

void Replayer::ExtendedEffect(int c) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  PaulaVoice& voice = voices_[static_cast<std::size_t>(c)];
  const std::uint8_t y = ch.note.param & 0x0F;
  const bool tickZero = counter_ == 0;
  switch (ch.note.param >> 4) {
    case 0x0:  // LED filter: 0 = on
      filterOn_ = (y & 1) == 0;
      return;
    case 0x1:
      if (tickZero) PortaUp(c, y);
      return;
    case 0x2:
      if (tickZero) PortaDown(c, y);
      return;
    case 0x3:
      ch.glissFunk = static_cast<std::uint8_t>((ch.glissFunk & 0xF0) | y);
      return;
    case 0x4:
      ch.waveControl = static_cast<std::uint8_t>((ch.waveControl & 0xF0) | y);
      return;
    case 0x5:  // also without a note, and on every tick
      ch.finetune = y;
      return;
    case 0x6:
      if (!tickZero) return;
      if (y == 0) {
        ch.patternLoopRow = static_cast<std::uint8_t>(patternPosition_);
        return;
      }
      if (ch.loopCount == 0) {
        ch.loopCount = y;
      } else if (--ch.loopCount == 0) {
        return;
      }
      breakPosition_ = ch.patternLoopRow;
      patternBreak_ = true;
      // Rows a pattern loop replays (and whatever it jumps through) are new again.
      for (auto& rows : rowsPlayed_) rows.reset();
      return;
    case 0x7:
      ch.waveControl = static_cast<std::uint8_t>((ch.waveControl & 0x0F) | y << 4);
      return;
    case 0x8:
      // Left alone: the tracker's E8x rewrites the loop's sample data in place, and modules
      // use it as a silent marker for their own code.
      return;
    case 0x9:
      // Retrigger on every y-th tick; not on tick 0 if the row has a note, which has just
      // started anyway. Without a note the sample set up by a lone instrument number starts at
      // once, with the old finetune's period.
      if (y == 0) return;
      if (tickZero && ch.note.period != 0) return;
      if (counter_ % y == 0) TriggerVoice(c);
      return;
    case 0xA:
      if (tickZero) VolumeUp(c, y);
      return;
    case 0xB:
      if (tickZero) VolumeDown(c, y);
      return;
    case 0xC:
      if (counter_ == y) {
        ch.volume = 0;
        voice.SetVolume(0);
      }
      return;
    case 0xD:
      if (counter_ == y && ch.note.period != 0) {
        TriggerVoice(c);
        ch.delayedNoteWaiting = false;
      }
      return;
    case 0xE:
      if (tickZero && patternDelayLeft_ == 0) patternDelay_ = y + 1;
      return;
    case 0xF:
      if (!tickZero) return;
      ch.glissFunk = static_cast<std::uint8_t>((ch.glissFunk & 0x0F) | y << 4);
      if (y != 0) UpdateFunk(ch);
      return;
  }
}

void Replayer::SetSpeed(std::uint8_t value) {
  if (value == 0) {
    // F00 ends the song; with restarts on it restarts at order 0 like the order list's end.
    songPosition_ = module_.songLength() - 1;
    breakPosition_ = 0;
    positionJump_ = true;
    return;
  }
  if (value < 32) {
    speed_ = value;
    counter_ = 0;
  } else {
    nextTempo_ = value;
  }
}

// Where a 3xx or 5xy beside a note slides to. Negative finetunes look one note higher, since
// their rows start a step lower than the finetune-0 periods written in the pattern.
void Replayer::SetTonePortamento(ChannelState& ch) {
  const int row = PeriodRow(ch.finetune);
  int index = FindInRow(row, ch.note.period);
  if ((ch.finetune & 8) && index != 0) --index;
  ch.wantedPeriod = TableAt(row + index);
  ch.tonePortDirection = 0;
  const auto wanted = static_cast<std::int16_t>(ch.wantedPeriod);
  const auto period = static_cast<std::int16_t>(ch.period);
  if (wanted == period) {
    ch.wantedPeriod = 0;  // already there: nothing to slide to
  } else if (wanted < period) {
    ch.tonePortDirection = 1;
  }
}

// Reaching the target clears it, so a later 3xx after another slide does not slide back; a new
// note without 3xx leaves an unreached target in place.
void Replayer::TonePortamento(int c) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  if (ch.wantedPeriod == 0) return;
  const auto wanted = static_cast<std::int16_t>(ch.wantedPeriod);
  if (ch.tonePortDirection == 0) {
    ch.period = static_cast<std::uint16_t>(ch.period + ch.tonePortSpeed);
    if (wanted <= static_cast<std::int16_t>(ch.period)) {
      ch.period = ch.wantedPeriod;
      ch.wantedPeriod = 0;
    }
  } else {
    ch.period = static_cast<std::uint16_t>(ch.period - ch.tonePortSpeed);
    if (wanted >= static_cast<std::int16_t>(ch.period)) {
      ch.period = ch.wantedPeriod;
      ch.wantedPeriod = 0;
    }
  }
  std::uint16_t heard = ch.period;
  if (ch.glissFunk & 0x0F) {
    // Glissando: the voice steps in semitones of the sample's finetune row.
    const int row = PeriodRow(ch.finetune);
    heard = TableAt(row + FindInRow(row, ch.period));
  }
  voices_[static_cast<std::size_t>(c)].SetPeriod(heard);
}

namespace {
// Vibrato and tremolo depth from a wave position: sine, ramp or square.
int WaveValue(std::uint8_t position, int waveform, std::uint8_t rampSignPosition) {
  const int index = (position >> 2) & 0x1F;
  switch (waveform & 3) {
    case 0:
      return kVibratoSine[static_cast<std::size_t>(index)];
    case 1:
      return (rampSignPosition & 0x80) ? 255 - index * 8 : index * 8;
    default:
      return 255;
  }
}
}  // namespace

// Not on tick 0: there the voice plays the plain period and the position does not move.
void Replayer::Vibrato(int c) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  const int depth = (WaveValue(ch.vibratoPosition, ch.waveControl, ch.vibratoPosition) * (ch.vibratoCommand & 15)) >> 7;
  const int heard = (ch.vibratoPosition & 0x80) ? ch.period - depth : ch.period + depth;
  voices_[static_cast<std::size_t>(c)].SetPeriod(static_cast<std::uint16_t>(heard));
  ch.vibratoPosition = static_cast<std::uint8_t>(ch.vibratoPosition + ((ch.vibratoCommand >> 2) & 0x3C));
}

// The tracker's tremolo ramp takes its sign from the vibrato position; kept.
void Replayer::Tremolo(int c) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  const int depth =
      (WaveValue(ch.tremoloPosition, ch.waveControl >> 4, ch.vibratoPosition) * (ch.tremoloCommand & 15)) >> 6;
  const int heard = (ch.tremoloPosition & 0x80) ? ch.volume - depth : ch.volume + depth;
  voices_[static_cast<std::size_t>(c)].SetVolume(static_cast<std::uint16_t>(std::clamp(heard, 0, 64)));
  ch.tremoloPosition = static_cast<std::uint8_t>(ch.tremoloPosition + ((ch.tremoloCommand >> 2) & 0x3C));
}

// Per tick: note, note + x, note + y semitones, looked up from the period's place in the
// sample's finetune row. Past B-3 the lookup runs on into the row's 0 (a held level) and the
// next finetune row, as the tracker's does.
void Replayer::Arpeggio(int c) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  PaulaVoice& voice = voices_[static_cast<std::size_t>(c)];
  const int step = counter_ % 3;
  if (step == 0) return voice.SetPeriod(ch.period);
  const int semitones = step == 1 ? ch.note.param >> 4 : ch.note.param & 0x0F;
  const int row = PeriodRow(ch.finetune);
  for (int i = 0; i < kPeriodRowStride; ++i) {
    if (ch.period >= TableAt(row + i)) return voice.SetPeriod(TableAt(row + i + semitones));
  }
}

// 1xx, 2xx, E1x and E2x are the only effects held inside B-3..C-1. The test looks at the
// low 12 bits only, as the tracker's does.
void Replayer::PortaUp(int c, std::uint8_t amount) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  ch.period = static_cast<std::uint16_t>(ch.period - amount);
  if ((ch.period & 0x0FFF) < kPeriodSlideMin) ch.period = static_cast<std::uint16_t>((ch.period & 0xF000) | kPeriodSlideMin);
  voices_[static_cast<std::size_t>(c)].SetPeriod(ch.period & 0x0FFF);
}

void Replayer::PortaDown(int c, std::uint8_t amount) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  ch.period = static_cast<std::uint16_t>(ch.period + amount);
  if ((ch.period & 0x0FFF) >= kPeriodSlideMax) ch.period = static_cast<std::uint16_t>((ch.period & 0xF000) | kPeriodSlideMax);
  voices_[static_cast<std::size_t>(c)].SetPeriod(ch.period & 0x0FFF);
}

void Replayer::VolumeSlide(int c, std::uint8_t param) {
  if (param >> 4) return VolumeUp(c, param >> 4);
  VolumeDown(c, param & 0x0F);
}

void Replayer::VolumeUp(int c, std::uint8_t amount) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  ch.volume = static_cast<std::uint8_t>(std::min(ch.volume + amount, 64));
  voices_[static_cast<std::size_t>(c)].SetVolume(ch.volume);
}

void Replayer::VolumeDown(int c, std::uint8_t amount) {
  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  ch.volume = static_cast<std::uint8_t>(std::max(ch.volume - amount, 0));
  voices_[static_cast<std::size_t>(c)].SetVolume(ch.volume);
}

// 9xx: start x * 256 bytes in (0 repeats the last offset); an offset at or past the end
// leaves a one-word block.
void Replayer::SampleOffset(ChannelState& ch) {
  if (ch.note.param != 0) ch.sampleOffset = ch.note.param;
  const auto words = static_cast<std::uint16_t>(ch.sampleOffset << 7);
  if (static_cast<std::int16_t>(words) < static_cast<std::int16_t>(ch.length)) {
    ch.length = static_cast<std::uint16_t>(ch.length - words);
    ch.start += 2u * words;
  } else {
    ch.length = 1;
  }
}

// EFx: at a speed from the table, inverts one byte after another of the loop in sample
// memory, so the loop's sound changes for as long as the module plays.
void Replayer::UpdateFunk(ChannelState& ch) {
  const int speed = ch.glissFunk >> 4;
  if (speed == 0) return;
  ch.funkOffset = static_cast<std::uint8_t>(ch.funkOffset + kFunkSpeeds[static_cast<std::size_t>(speed)]);
  if (!(ch.funkOffset & 0x80)) return;
  ch.funkOffset = 0;
  std::uint32_t at = ch.waveStart + 1;
  if (at >= ch.loopStart + 2u * ch.loopLength) at = ch.loopStart;
  ch.waveStart = at;
  if (at < memory_.size()) memory_[at] = static_cast<std::int8_t>(-1 - memory_[at]);
}

}  // namespace target::sound
