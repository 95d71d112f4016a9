/*
 * Scores our module player against libopenmpt, one channel at a time. CompareWithReference parses
 * the bytes, renders our channels in one pass, then has the reference render the song again for
 * each channel alone; each pair is padded to one length, aligned for drift and scored. The scores
 * gather in a ModuleAgreement, whose methods reduce them to module-wide figures that Describe
 * prints on one line. DisagreeingWindows works on a pair already aligned and lists the windows
 * where level or pitch part.
 */
#include "oracle/channel_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "oracle/openmpt_render.h"
#include "oracle/our_channels.h"

namespace oracle {
namespace {

// A window too quiet to count (below 1/100 of its side's loudest, as ComparePitch takes it)
// has no pitch.
double StrongestPeakHzOrSilence(std::span<const double> samples, double relativeLevel, int rate) {
  return relativeLevel < 0.01 ? 0 : sound_test::StrongestPeakHz(samples, rate);
}

}  // namespace

double ModuleAgreement::meanEnvelope() const {
  double sum = 0;
  for (const ChannelAgreement& c : channels) sum += c.envelope;
  return sum / static_cast<double>(channels.size());
}

// Starts from 1, so the result is never above 1, and is 1 when there are no channels.
double ModuleAgreement::lowestEnvelope() const {
  double lowest = 1;
  for (const ChannelAgreement& c : channels) lowest = std::min(lowest, c.envelope);
  return lowest;
}

double ModuleAgreement::pitchFraction() const {
  // Counts are pooled before the fraction is taken, so a channel weighs by its number of windows:
  // 90 of 100 and 0 of 10 pool to 90 of 110, not to the mean of 0.9 and 0.
  sound_test::PitchAgreement all;
  for (const ChannelAgreement& c : channels) {
    all.windows += c.pitch.windows;
    all.agreeing += c.pitch.agreeing;
  }
  return all.fraction();
}

std::optional<ModuleAgreement> CompareWithReference(std::span<const std::uint8_t> bytes, int rate, double seconds,
                                                    std::string* whyNot) {
  std::string why;
  const auto module = target::sound::Module::Parse(bytes, &why);
  if (!module) {
    if (whyNot) *whyNot = "our loader refuses it: " + why;
    return std::nullopt;
  }
  const OurChannels ours = RenderOurChannels(*module, rate, seconds);
  ModuleAgreement out;
  out.channels.resize(static_cast<std::size_t>(module->channelCount()));
  // Solo numbers count from 1, while our channels and the results are indexed from 0.
  for (int solo = 1; solo <= module->channelCount(); ++solo) {
    const auto c = static_cast<std::size_t>(solo - 1);
    ReferenceSettings reference;
    reference.rate = rate;
    reference.solo = solo;
    reference.maxSeconds = seconds;
    const std::vector<float> stereo = RenderReference(bytes, reference);
    // An empty rendering counts as a refusal, and drops the channels already compared too.
    if (stereo.empty()) {
      if (whyNot) *whyNot = "libopenmpt refuses it";
      return std::nullopt;
    }
    // Panned hard, a channel alone sounds on one side only: the two summed are the channel.
    std::vector<double> theirs(stereo.size() / 2);
    for (std::size_t i = 0; i < theirs.size(); ++i) theirs[i] = double{stereo[2 * i]} + double{stereo[2 * i + 1]};
    std::vector<double> mine = WithStopEasing(ours.samples[c], ours.stops[c]);
    // A player that ends the song sooner is heard as silence against the other.
    const std::size_t length = std::max(mine.size(), theirs.size());
    mine.resize(length, 0.0);
    theirs.resize(length, 0.0);
    const sound_test::DriftComparison d = sound_test::CompareDriftAligned(mine, theirs, rate);
    // Uses the alignment just found, so the windows listed are those left after drift is removed;
    // the figures are the same with or without it.
    if (std::getenv("XMAS93_ORACLE_DETAIL") != nullptr)
      std::printf("channel %d, ours | libopenmpt's:\n%s", solo,
                  DisagreeingWindows(mine, sound_test::Realigned(theirs, d.alignment, mine.size()), rate).c_str());
    // The lag goes from samples to milliseconds: 441 samples at 44100 Hz are 10 ms.
    out.channels[c] = {d.envelope, d.pitch, static_cast<double>(d.largestLag()) * 1000.0 / rate};
    out.seconds = std::max(out.seconds, static_cast<double>(length) / rate);
  }
  return out;
}

std::string DisagreeingWindows(std::span<const double> ours, std::span<const double> theirs, int rate) {
  const auto window = static_cast<std::size_t>(rate / 10);
  // Cutting both sides to the shorter length gives both envelopes the same window count, so one
  // index serves both.
  const std::size_t n = std::min(ours.size(), theirs.size());
  // Levels relative to each side's loudest window, so that the two scales do not matter.
  const std::vector<double> ra = sound_test::RmsEnvelope(ours.first(n), window);
  const std::vector<double> rb = sound_test::RmsEnvelope(theirs.first(n), window);
  // The tiny floor keeps an all-silent side from dividing by zero: its levels come out as 0.
  const double loudA = ra.empty() ? 1 : std::max(1e-12, *std::max_element(ra.begin(), ra.end()));
  const double loudB = rb.empty() ? 1 : std::max(1e-12, *std::max_element(rb.begin(), rb.end()));
  std::string out;
  for (std::size_t w = 0; w < ra.size(); ++w) {
    const double la = ra[w] / loudA, lb = rb[w] / loudB;
    const double fa = StrongestPeakHzOrSilence(ours.subspan(w * window, window), la, rate);
    const double fb = StrongestPeakHzOrSilence(theirs.subspan(w * window, window), lb, rate);
    const bool levels = std::abs(la - lb) > 0.05;
    // The tolerance is 1% of the higher pitch: 440 against 445 Hz is flagged (5 > 4.45), 440
    // against 444 is not. Two silent windows agree (0 > 0 is false), and a pitch against silence
    // always differs.
    const bool pitches = std::abs(fa - fb) > 0.01 * std::max(fa, fb);
    if (!levels && !pitches) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  %7.1f s  level %.3f | %.3f  pitch %8.1f | %8.1f Hz%s%s\n",
                  static_cast<double>(w * window) / rate, la, lb, fa, fb, levels ? "  LEVEL" : "",
                  pitches ? "  PITCH" : "");
    out += line;
  }
  return out;
}

std::string Describe(const std::string& name, const ModuleAgreement& a) {
  char line[512];
  int n = std::snprintf(line, sizeof line, "%-34s envelope mean %.4f lowest %.4f  pitch %.3f  over %.1f s |",
                        name.c_str(), a.meanEnvelope(), a.lowestEnvelope(), a.pitchFraction(), a.seconds);
  // snprintf returns the length it wanted, not what fitted, so n can pass the buffer's size; the
  // check then ends the loop before the remaining size wraps around, and the line is returned cut
  // short.
  for (std::size_t c = 0; c < a.channels.size() && n > 0 && static_cast<std::size_t>(n) < sizeof line; ++c) {
    const ChannelAgreement& ch = a.channels[c];
    n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " ch%zu %.4f/%.3f(%d) lag %+.0fms", c + 1,
                       ch.envelope, ch.pitch.fraction(), ch.pitch.windows, ch.largestLagMs);
  }
  return line;
}

}  // namespace oracle
