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
