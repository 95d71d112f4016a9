// The module's seven instruments, synthesised in code. Melodic ones sound their C at C-2 (the
// player's 8,287 Hz step) and loop over a whole number of cycles, so a held note never clicks;
// drums are made for C-3, where they are played, to keep their highs.
#pragma once

#include "makedata/music/mod_writer.h"

namespace music {

// Sample slot numbers as the patterns name them.
enum Instrument : int {
  kBells = 1,
  kPad = 2,
  kBass = 3,
  kKick = 4,
  kSnare = 5,
  kHiHat = 6,
  kSleighBells = 7,
};

// The instruments in slot order, slot 1 first.
std::vector<ModSample> SynthesiseInstruments();

// Each one alone (for the tests and for listening to a single sound).
ModSample SynthesiseBells();
ModSample SynthesisePad();
ModSample SynthesiseBass();
ModSample SynthesiseKick();
ModSample SynthesiseSnare();
ModSample SynthesiseHiHat();
ModSample SynthesiseSleighBells();

}  // namespace music
