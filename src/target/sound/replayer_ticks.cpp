// A row's later ticks on one channel: the continuous effects (slides, vibrato, tremolo,
// arpeggio) and EFx's loop inversion.
#include <algorithm>

#include "target/sound/period_table.h"
#include "target/sound/replayer_channel.h"

namespace target::sound {
namespace {

void MergeNibbles(std::uint8_t& command, std::uint8_t param) {
  if (param & 0x0F) command = static_cast<std::uint8_t>((command & 0xF0) | (param & 0x0F));
  if (param & 0xF0) command = static_cast<std::uint8_t>((command & 0x0F) | (param & 0xF0));
}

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

void Channel::LaterTickEffects(Song& song) {
  UpdateFunk(song.memory);
  const std::uint8_t param = note.param;
  // Tremolo writes only the voice's volume; every other effect's ticks put the channel's own
  // volume back.
  if (note.effect != 0x7) voice.SetVolume(volume);
  if (note.effect == 0 && param == 0) return voice.SetPeriod(period);
  switch (note.effect) {
    case 0x0:
      return Arpeggio(song.counter);
    case 0x1:
      return PortaUp(param);
    case 0x2:
      return PortaDown(param);
    case 0x3:
      if (param != 0) {
        tonePortSpeed = param;
        note.param = 0;  // Tracker quirk: the speed is kept, and the cell forgets it
      }
      return TonePortamento();
    case 0x4:
      MergeNibbles(vibratoCommand, param);
      return Vibrato();
    case 0x5:
      TonePortamento();
      return VolumeSlide(param);
    case 0x6:
      Vibrato();
      return VolumeSlide(param);
    case 0xE:
      return ExtendedEffect(song);  // leaves the voice's period as the last effect set it
    default:
      break;
  }
  voice.SetPeriod(period);
  if (note.effect == 0x7) {
    MergeNibbles(tremoloCommand, param);
    Tremolo();
  } else if (note.effect == 0xA && !song.skipVolumeSlides) {
    VolumeSlide(param);
  }
}

// Tracker quirk: reaching the target clears it, so a later 3xx after another slide does not
// slide back; a new note without 3xx leaves an unreached target in place.
void Channel::TonePortamento() {
  if (wantedPeriod == 0) return;
  const auto wanted = static_cast<std::int16_t>(wantedPeriod);
  if (tonePortDirection == 0) {
    period = static_cast<std::uint16_t>(period + tonePortSpeed);
    if (wanted <= static_cast<std::int16_t>(period)) {
      period = wantedPeriod;
      wantedPeriod = 0;
    }
  } else {
    period = static_cast<std::uint16_t>(period - tonePortSpeed);
    if (wanted >= static_cast<std::int16_t>(period)) {
      period = wantedPeriod;
      wantedPeriod = 0;
    }
  }
  std::uint16_t heard = period;
  if (glissFunk & 0x0F) {
    // Glissando: the voice steps in semitones of the sample's finetune row.
    const int row = PeriodRow(finetune);
    heard = PeriodAt(row + FindInRow(row, period));
  }
  voice.SetPeriod(heard);
}

// Tracker quirk: not on tick 0: there the voice plays the plain period and the position does
// not move.
void Channel::Vibrato() {
  const int depth = (WaveValue(vibratoPosition, waveControl, vibratoPosition) * (vibratoCommand & 15)) >> 7;
  const int heard = (vibratoPosition & 0x80) ? period - depth : period + depth;
  voice.SetPeriod(static_cast<std::uint16_t>(heard));
  vibratoPosition = static_cast<std::uint8_t>(vibratoPosition + ((vibratoCommand >> 2) & 0x3C));
}

// Tracker quirk: the tremolo ramp takes its sign from the vibrato position.
void Channel::Tremolo() {
  const int depth = (WaveValue(tremoloPosition, waveControl >> 4, vibratoPosition) * (tremoloCommand & 15)) >> 6;
  const int heard = (tremoloPosition & 0x80) ? volume - depth : volume + depth;
  voice.SetVolume(static_cast<std::uint16_t>(std::clamp(heard, 0, 64)));
  tremoloPosition = static_cast<std::uint8_t>(tremoloPosition + ((tremoloCommand >> 2) & 0x3C));
}

// Per tick: note, note + x, note + y semitones, looked up from the period's place in the
// sample's finetune row. Tracker quirk: past B-3 the lookup runs on into the row's 0 (a held
// level) and the next finetune row.
void Channel::Arpeggio(int counter) {
  const int step = counter % 3;
  if (step == 0) return voice.SetPeriod(period);
  const int semitones = step == 1 ? note.param >> 4 : note.param & 0x0F;
  const int row = PeriodRow(finetune);
  for (int i = 0; i < kPeriodRowStride; ++i) {
    if (period >= PeriodAt(row + i)) return voice.SetPeriod(PeriodAt(row + i + semitones));
  }
}

// 1xx, 2xx, E1x and E2x are the only effects held inside B-3..C-1. Tracker quirk: the test
// looks at the low 12 bits only.
void Channel::PortaUp(std::uint8_t amount) {
  period = static_cast<std::uint16_t>(period - amount);
  if ((period & 0x0FFF) < kPeriodSlideMin) period = static_cast<std::uint16_t>((period & 0xF000) | kPeriodSlideMin);
  voice.SetPeriod(period & 0x0FFF);
}

void Channel::PortaDown(std::uint8_t amount) {
  period = static_cast<std::uint16_t>(period + amount);
  if ((period & 0x0FFF) >= kPeriodSlideMax) period = static_cast<std::uint16_t>((period & 0xF000) | kPeriodSlideMax);
  voice.SetPeriod(period & 0x0FFF);
}

// Tracker quirk: with both nibbles set, only the up slide runs.
void Channel::VolumeSlide(std::uint8_t param) {
  if (param >> 4) return VolumeUp(param >> 4);
  VolumeDown(param & 0x0F);
}

void Channel::VolumeUp(std::uint8_t amount) {
  volume = static_cast<std::uint8_t>(std::min(volume + amount, 64));
  voice.SetVolume(volume);
}

void Channel::VolumeDown(std::uint8_t amount) {
  volume = static_cast<std::uint8_t>(std::max(volume - amount, 0));
  voice.SetVolume(volume);
}

// Tracker quirk: EFx, at a speed from the table, inverts one byte after another of the loop in
// sample memory, so the loop's sound changes for as long as the module plays.
void Channel::UpdateFunk(std::vector<std::int8_t>& memory) {
  const int speed = glissFunk >> 4;
  if (speed == 0) return;
  funkOffset = static_cast<std::uint8_t>(funkOffset + kFunkSpeeds[static_cast<std::size_t>(speed)]);
  if (!(funkOffset & 0x80)) return;
  funkOffset = 0;
  std::uint32_t at = waveStart + 1;
  if (at >= loopStart + 2u * loopLength) at = loopStart;
  waveStart = at;
  if (at < memory.size()) memory[at] = static_cast<std::int8_t>(-1 - memory[at]);
}

}  // namespace target::sound
