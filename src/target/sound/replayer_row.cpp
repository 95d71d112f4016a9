// A row's tick 0 on one channel: the cell's instrument, its note and the effects that set up
// the row.
#include <algorithm>

#include "target/sound/period_table.h"
#include "target/sound/replayer_channel.h"

namespace target::sound {
namespace {

constexpr std::uint8_t kVibratoRetainBit = 0x04;  // waveform +4: keep the position on a new note
constexpr std::uint8_t kTremoloRetainBit = 0x40;

bool Empty(const Note& n) { return n.period == 0 && n.sample == 0 && n.effect == 0 && n.param == 0; }

}  // namespace

bool Channel::StartRow(const Note& cell, Song& song) {
  // Tracker quirk: only after an empty cell does a row start undo the last vibrato or arpeggio
  // step before anything else; after any other cell the row's own effect decides the period.
  if (Empty(note)) voice.SetPeriod(period);
  // Tracker quirk: tick 0 plays the channel's own volume, so a tremolo, which writes only the
  // voice, dips back to it at every row start, its own rows included.
  voice.SetVolume(volume);
  // Tracker quirk: a delayed note whose row ended first (EDx at or past the speed) is still
  // heard from this row's first tick when this row brings no note: not restarted, the voice
  // keeps its sample and place and takes the note's pitch, like an instant portamento. A new
  // note, delayed or not, replaces it.
  if (delayedNoteWaiting && cell.period == 0) voice.SetPeriod(period);
  delayedNoteWaiting = false;
  note = cell;

  // Tracker quirk: an instrument number loads the sample's settings at once, note or not,
  // delayed or not. A cell's two nibbles can name up to 255; numbers past the last slot are
  // no instrument.
  if (cell.sample != 0 && cell.sample <= kMaxSamples) {
    instrument = cell.sample;
    LoadInstrument(song.module.sample(cell.sample));
  }

  if (cell.period == 0) {
    TickZeroEffects(song);
    return false;
  }
  const bool setFinetune = cell.effect == 0xE && (cell.param >> 4) == 0x5;
  if (setFinetune) {
    finetune = cell.param & 0x0F;
  } else if (cell.effect == 0x3 || cell.effect == 0x5) {
    // A note beside a tone portamento is its target, not a new note.
    SetTonePortamento();
    TickZeroEffects(song);
    return false;
  } else if (cell.effect == 0x9) {
    // Tracker quirk: 9xx moves the start before the note plays and, through TickZeroEffects
    // below, once more after: the next note without an instrument starts twice as far in.
    TickZeroEffects(song);
  }
  SetPeriodFromNote(song);
  if (cell.effect == 0xE && (cell.param >> 4) == 0xD) {  // EDx plays it later
    delayedNoteWaiting = true;
    TickZeroEffects(song);
    return false;
  }

  voice.StopDma();
  if (!(waveControl & kVibratoRetainBit)) vibratoPosition = 0;
  if (!(waveControl & kTremoloRetainBit)) tremoloPosition = 0;
  voice.SetPointer(start);
  voice.SetLengthWords(length);
  voice.SetPeriod(period);
  TickZeroEffects(song);
  return true;
}

void Channel::LoadInstrument(const SampleHeader& sample) {
  start = sample.offset;
  length = sample.lengthWords;
  finetune = sample.finetune;
  volume = sample.volume;
  if (sample.repeatWords != 0) {
    // Tracker quirk: a looped sample plays only up to its loop end, then the loop.
    loopStart = sample.offset + 2u * sample.repeatWords;
    length = static_cast<std::uint16_t>(sample.repeatWords + sample.replenWords);
  } else {
    loopStart = sample.offset;
  }
  waveStart = loopStart;
  loopLength = sample.replenWords;
  voice.SetVolume(volume);
}

// Notes are written with finetune 0 periods; the note's place in that row picks the period
// from the sample's finetune row. The PC trackers that wrote modules of other channel counts
// reached octaves past the Amiga's three: there a note above B-3 or below C-1 plays at the
// period written, moved by the finetune as C-1 is (where ProTracker would find no note).
void Channel::SetPeriodFromNote(const Song& song) {
  const int index = FindInRow(PeriodRow(0), note.period);
  period = PeriodAt(PeriodRow(finetune) + index);
  const bool pastTheTable =
      note.period < PeriodAt(PeriodRow(0) + kNotesPerFinetune - 1) || note.period > PeriodAt(PeriodRow(0));
  if (pastTheTable && song.module.channelCount() != kChannels)
    period = static_cast<std::uint16_t>(note.period * PeriodAt(PeriodRow(finetune)) / PeriodAt(PeriodRow(0)));
}

// Effects read on tick 0, after the row's note (if any) has been set up.
void Channel::TickZeroEffects(Song& song) {
  UpdateFunk(song.memory);
  const std::uint8_t param = note.param;
  switch (note.effect) {
    case 0x9:
      return SampleOffset();
    case 0xB:
      return song.JumpToOrder(param);
    case 0xD:
      return song.BreakToRow(param);
    case 0xE:
      return ExtendedEffect(song);
    case 0xF:
      return song.SetSpeed(param);
    case 0xC:
      volume = std::min<std::uint8_t>(param, 64);
      voice.SetVolume(volume);
      return;
    default:
      voice.SetPeriod(period);
  }
}

// Starts the channel's sample from its start again at once (E9x, EDx), queueing its loop.
void Channel::Retrigger() {
  voice.StopDma();
  voice.SetPointer(start);
  voice.SetLengthWords(length);
  voice.SetPeriod(period);
  voice.StartDma();
  QueueLoop();
}

// Where a 3xx or 5xy beside a note slides to. Tracker quirk: negative finetunes look one note
// higher, since their rows start a step lower than the finetune-0 periods written in the
// pattern.
void Channel::SetTonePortamento() {
  const int row = PeriodRow(finetune);
  int index = FindInRow(row, note.period);
  if ((finetune & 8) && index != 0) --index;
  wantedPeriod = PeriodAt(row + index);
  tonePortDirection = 0;
  const auto wanted = static_cast<std::int16_t>(wantedPeriod);
  const auto current = static_cast<std::int16_t>(period);
  if (wanted == current) {
    wantedPeriod = 0;  // already there: nothing to slide to
  } else if (wanted < current) {
    tonePortDirection = 1;
  }
}

// 9xx: start x * 256 bytes in (0 repeats the last offset). Tracker quirk: an offset at or past
// the end leaves a one-word block.
void Channel::SampleOffset() {
  if (note.param != 0) sampleOffset = note.param;
  const auto words = static_cast<std::uint16_t>(sampleOffset << 7);
  if (static_cast<std::int16_t>(words) < static_cast<std::int16_t>(length)) {
    length = static_cast<std::uint16_t>(length - words);
    start += 2u * words;
  } else {
    length = 1;
  }
}

}  // namespace target::sound
