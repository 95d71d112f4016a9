#include "sound/suite_cases.h"

#include <algorithm>

#include "modrender/render.h"

namespace sound_test {

const std::vector<LeftRightCase> kLeftRightCases = {
    {"InstrDelay.mod"},
    {"InstrSwapRetrigger.mod"},
    // Its right channel was recorded with the tracker already at the song's 80 BPM: compared
    // on a fresh start, everything after the first tick is 11 ms apart.
    // Its recording also stops short of the last row, which the left still plays.
    {"NoteDelay-NextRow.mod", ComparedSpan::kSecondRun, 63},
    {"PTRetrigger.mod"},
    {"PTSwapEmpty.mod"},
    {"PTSwapNoLoop.mod"},
    {"PatternDelaysRetrig.mod"},
    {"PatternJump.mod"},
    // Row 7 switches the left to an empty slot beside a portamento: the tracker takes the
    // slot's volume (64) at once and plays the old loop out, a few milliseconds the right's
    // C00 does not hold. The row itself is checked by state in the suite test.
    {"PortaSmpChange.mod", ComparedSpan::kFirstRun, 7},
    {"PortaSwapPT.mod"},
    {"TempoChange.mod"},
    {"finetune.mod"},
    {"ptoffset.mod"},
};

// Measured with xmas93_oracle_tests --gtest_filter='OpenMptSuite/SuiteAgainstLibopenmpt.*'
// (XMAS93_ORACLE_DETAIL=1 lists the windows where the two part). Where ours plays a file's
// left side like its recorded right and libopenmpt does not, the left/right scores are
// OracleSuite.LeftRightScoresNoWorseThanLibopenmpts's.
const std::vector<ReferenceCase> kReferenceCases = {
    {"AmigaLimitsFinetune.mod", false,
     "left pitch: ours 504 Hz, libopenmpt 490 Hz from the first row on, the right sides alike; ours holds "
     "channel 2 an exact octave under channel 4 as the file asks (AmigaLimitsFinetuneStaysInTune)"},
    {"ArpWraparound.mod", false,
     "left from 0.1 s: arpeggios past the period table, ours reading on into the next finetune's row (850, "
     "802, ...: ArpWraparoundRunsPastTheTable) as the recorded right does to within 0.4 % "
     "(ArpWraparoundPlaysTheRecordedPitches), libopenmpt on finetune 0's (856, 808, ...), 0.5-0.7 % flatter; "
     "its pitch windows find about 130 Hz where ours find near 980 Hz; right: the "
     "recording (F-3, finetune -2) at the finetune table's period 162 in ours, 0.16 % faster in libopenmpt"},
    {"DelayBreak.mod", true},
    {"InstrDelay.mod", true},
    {"InstrSwapRetrigger.mod", false,
     "left, rows with E9x beside a lone instrument: ours sounds like the recorded right (left/right 1.000), "
     "libopenmpt does not (0.951)"},
    {"NoteDelay-NextRow.mod", false,
     "left, notes delayed past their row: ours sounds like the recorded right (0.999 on the run it was "
     "recorded on), libopenmpt less so (0.954)"},
    {"PTInstrSwap.mod", false,
     "right: channels 2 and 3 hold nothing, so the right is silent, as ours is; libopenmpt sounds a note "
     "there (some 560 Hz) from row 6, where channel 1's lone instrument number is"},
    {"PTInstrVolume.mod", true},
    {"PTRetrigger.mod", true},
    {"PTStoppedSwap.mod", false,
     "left, row 3: ours swaps the square back into the stopped voice, as the description asks; libopenmpt "
     "is silent there"},
    {"PTSwapEmpty.mod", true},
    {"PTSwapNoLoop.mod", true},
    {"PatLoop-Break.mod", true},
    {"PatternDelaysRetrig.mod", true},
    {"PatternJump.mod", true},
    {"PortaSmpChange.mod", false,
     "left, the sample change beside 3xx: ours sounds like the recorded right up to row 7 (0.994), "
     "libopenmpt less so (0.935)"},
    {"PortaSwapPT.mod", true},
    {"PortaTarget.mod", true},
    {"TempoChange.mod", true},
    {"VibratoReset.mod", true},
    {"finetune.mod", false,
     "pitch on both sides from about 4.2 s (ours 173 Hz, libopenmpt 182 Hz): E5x without a note and under "
     "3xx, which libopenmpt's suite says it fails; each player's own sides agree"},
    {"ptoffset.mod", true},
};

long long FramesUntilTick(const target::sound::Module& module, int rate,
                          const std::function<bool(const target::sound::Replayer&)>& reached, int maxTicks) {
  target::sound::ReplayerOptions options;
  options.rate = rate;
  target::sound::Replayer replayer(module, options);
  std::vector<std::int32_t> scratch;
  long long frames = 0;
  for (int t = 0; t < maxTicks; ++t) {
    std::int32_t first[4];
    replayer.RenderChannels(first, 1);  // runs the tick
    if (reached(replayer)) return frames;
    const std::size_t rest = replayer.framesUntilNextTick();
    scratch.resize(4 * rest);
    replayer.RenderChannels(scratch.data(), rest);
    frames += static_cast<long long>(rest) + 1;
  }
  return -1;
}

namespace {

// The tick that starts row `row` of order 0 in the song's `run`-th run (from 1).
std::function<bool(const target::sound::Replayer&)> RowOfRun(int run, int row) {
  return [run, row, runs = 0](const target::sound::Replayer& r) mutable {
    if (r.tick() != 0 || r.playingOrder() != 0) return false;
    if (r.playingRow() == 0) ++runs;
    return runs == run && r.playingRow() == row;
  };
}

}  // namespace

std::vector<std::int16_t> RenderComparedSpan(const target::sound::Module& module, const LeftRightCase& c) {
  constexpr int kRate = 44100;
  modrender::RenderSettings settings;
  settings.replayer.rate = kRate;
  if (c.span == ComparedSpan::kFirstRun && c.untilRow == 0) return modrender::Render(module, settings);
  const int run = c.span == ComparedSpan::kSecondRun ? 2 : 1;
  const long long from = run == 1 ? 0 : FramesUntilTick(module, kRate, RowOfRun(run, 0));
  const long long to = FramesUntilTick(module, kRate, c.untilRow != 0 ? RowOfRun(run, c.untilRow) : RowOfRun(run + 1, 0));
  if (from < 0 || to <= from) return {};
  settings.seconds = static_cast<double>(to) / kRate;
  std::vector<std::int16_t> pcm = modrender::Render(module, settings);
  pcm.resize(std::min(pcm.size(), static_cast<std::size_t>(2 * to)));
  pcm.erase(pcm.begin(), pcm.begin() + 2 * from);
  return pcm;
}

}  // namespace sound_test
