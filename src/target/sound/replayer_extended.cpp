// The E commands on one channel, on tick 0 and on later ticks: each decides for itself on
// which ticks it acts.
#include "target/sound/replayer_channel.h"

namespace target::sound {

void Channel::ExtendedEffect(Song& song) {
  const std::uint8_t y = note.param & 0x0F;
  const bool tickZero = song.tickZero();
  switch (note.param >> 4) {
    case 0x0:  // LED filter: 0 = on
      song.filterOn = (y & 1) == 0;
      return;
    case 0x1:
      if (tickZero) PortaUp(y);
      return;
    case 0x2:
      if (tickZero) PortaDown(y);
      return;
    case 0x3:
      glissFunk = static_cast<std::uint8_t>((glissFunk & 0xF0) | y);
      return;
    case 0x4:
      waveControl = static_cast<std::uint8_t>((waveControl & 0xF0) | y);
      return;
    case 0x5:  // Tracker quirk: also without a note, and on every tick
      finetune = y;
      return;
    case 0x6:
      if (!tickZero) return;
      if (y == 0) {
        patternLoopRow = static_cast<std::uint8_t>(song.patternPosition);
        return;
      }
      if (loopCount == 0) {
        loopCount = y;
      } else if (--loopCount == 0) {
        return;
      }
      song.breakPosition = patternLoopRow;
      song.patternBreak = true;
      // Rows a pattern loop replays (and whatever it jumps through) are new again.
      for (auto& rows : song.rowsPlayed) rows.reset();
      return;
    case 0x7:
      waveControl = static_cast<std::uint8_t>((waveControl & 0x0F) | y << 4);
      return;
    case 0x8:
      // Left alone: the tracker's E8x rewrites the loop's sample data in place, and modules
      // use it as a silent marker for their own code.
      return;
    case 0x9:
      // Retrigger on every y-th tick; not on tick 0 if the row has a note, which has just
      // started anyway. Tracker quirk: without a note the sample set up by a lone instrument
      // number starts at once, with the old finetune's period.
      if (y == 0) return;
      if (tickZero && note.period != 0) return;
      if (song.counter % y == 0) Retrigger();
      return;
    case 0xA:
      if (tickZero) VolumeUp(y);
      return;
    case 0xB:
      if (tickZero) VolumeDown(y);
      return;
    case 0xC:
      if (song.counter == y) {
        volume = 0;
        voice.SetVolume(0);
      }
      return;
    case 0xD:
      if (song.counter == y && note.period != 0) {
        Retrigger();
        delayedNoteWaiting = false;
      }
      return;
    case 0xE:
      if (tickZero && song.patternDelayLeft == 0) song.patternDelay = y + 1;
      return;
    case 0xF:
      if (!tickZero) return;
      glissFunk = static_cast<std::uint8_t>((glissFunk & 0x0F) | y << 4);
      if (y != 0) UpdateFunk(song.memory);
      return;
  }
}

}  // namespace target::sound
