#include "makedata/music/instruments.h"

#include <algorithm>
#include <cmath>

#include "makedata/music/synth_math.h"

namespace music {

namespace {

constexpr double kPaulaClockHz = 3546895.0;
constexpr double kMelodicRateHz = kPaulaClockHz / 428.0;  // C-2
constexpr double kDrumRateHz = kPaulaClockHz / 214.0;     // C-3

// Scales to a peak of `peak` (of 127), rounds to signed 8 bits and keeps the first word silent:
// a one-shot sample keeps repeating its first word once it has ended.
std::vector<std::int8_t> ToSigned8(std::vector<double> wave, double peak, bool oneShot) {
  if (wave.size() % 2 != 0) wave.push_back(0.0);
  double most = 0.0;
  for (double v : wave) most = std::max(most, v < 0 ? -v : v);
  const double scale = most > 0 ? peak / most : 0.0;
  std::vector<std::int8_t> out(wave.size());
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double v = std::clamp(wave[i] * scale, -128.0, 127.0);
    out[i] = static_cast<std::int8_t>(std::lround(v));
  }
  if (oneShot) out[0] = out[1] = 0;
  return out;
}

// A short fade-in so no sound starts with a step.
double Attack(std::size_t i, std::size_t length) {
  return i >= length ? 1.0 : static_cast<double>(i) / static_cast<double>(length);
}

// The last fifth of a one-shot fades to nothing, so a drum never ends with a click.
double Release(std::size_t i, std::size_t length) {
  const std::size_t fade = length / 5;
  return i + fade < length ? 1.0 : static_cast<double>(length - i) / static_cast<double>(fade);
}

}  // namespace

ModSample SynthesiseBells() {
  // Twelve cycles of the fundamental fill the 190-byte loop exactly (C5 within a cent).
  constexpr std::size_t kLoopBytes = 190;
  constexpr std::size_t kLoopStart = 12160;
  const double f0 = 12.0 * kMelodicRateHz / kLoopBytes;
  struct Partial {
    double ratio, level, hold, decaySeconds;  // hold: the level left for the loop
  };
  // The harmonic partials settle to a soft held tone; the inharmonic ones, which make it a
  // bell, die away long before the loop begins.
  const Partial partials[] = {
      {1.0, 1.0, 0.30, 0.30}, {2.0, 0.45, 0.08, 0.20}, {3.0, 0.20, 0.03, 0.10},
      {2.76, 0.35, 0.0, 0.16}, {5.40, 0.18, 0.0, 0.06}, {7.10, 0.08, 0.0, 0.03},
  };
  std::vector<double> wave(kLoopStart + kLoopBytes);
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / kMelodicRateHz;
    double v = 0.0;
    for (const Partial& p : partials) {
      const double level = p.hold + (p.level - p.hold) * Exp(-t / p.decaySeconds);
      v += level * SineTurns(p.ratio * f0 * t);
    }
    wave[i] = v * Attack(i, 16);
  }
  ModSample s{"bells", ToSigned8(wave, 124.0, false), 62, 0, kLoopStart, kLoopBytes};
  return s;
}

ModSample SynthesisePad() {
  // Three saws 96, 95 and 97 cycles long in a 3,040-byte loop: the slow beating between them is
  // the pad's chorus, and the loop still closes exactly. The fundamental is C4.
  constexpr std::size_t kLoopBytes = 3040;
  constexpr std::size_t kLoopStart = 760;
  constexpr std::size_t kAttackBytes = 600;  // settled before the loop, so the wrap matches
  const int voices[] = {96, 95, 97};
  std::vector<double> wave(kLoopStart + kLoopBytes);
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double phase = static_cast<double>(i % kLoopBytes) / kLoopBytes;
    double v = 0.0;
    for (int cycles : voices) {
      for (int n = 1; n <= 12; ++n) {
        const double soft = 1.0 / (1.0 + (n / 5.0) * (n / 5.0));
        v += soft / n * SineTurns(static_cast<double>(n * cycles) * phase);
      }
    }
    wave[i] = v * Attack(i, kAttackBytes);
  }
  return {"pad", ToSigned8(wave, 120.0, false), 28, 0, kLoopStart, kLoopBytes};
}

ModSample SynthesiseBass() {
  // Three cycles of C3 in a 190-byte loop; the attack starts bright and closes down to the
  // mellow tone the loop holds.
  constexpr std::size_t kLoopBytes = 190;
  constexpr std::size_t kLoopStart = 13 * kLoopBytes;
  const double f0 = 3.0 * kMelodicRateHz / kLoopBytes;
  std::vector<double> wave(kLoopStart + kLoopBytes);
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / kMelodicRateHz;
    const double open = Exp(-t / 0.045);
    double v = 0.0;
    for (int n = 1; n <= 20; ++n) {
      const double bright = 1.0 / (1.0 + (n / 9.0) * (n / 9.0));
      const double mellow = 1.0 / (1.0 + (n / 2.2) * (n / 2.2) * (n / 2.2) * (n / 2.2));
      v += (mellow + (bright - mellow) * open) / n * SineTurns(n * f0 * t);
    }
    const double body = 0.8 + 0.2 * Exp(-t / 0.05);
    wave[i] = v * body * Attack(i, 8);
  }
  return {"bass", ToSigned8(wave, 124.0, false), 46, 0, kLoopStart, kLoopBytes};
}

ModSample SynthesiseKick() {
  const auto length = static_cast<std::size_t>(0.34 * kDrumRateHz);
  std::vector<double> wave(length);
  Noise noise(0x6B1C3u);
  double phase = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kDrumRateHz;
    const double hz = 46.0 + 120.0 * Exp(-t / 0.028);
    phase += hz / kDrumRateHz;
    const double body = SineTurns(phase) * Exp(-t / 0.16);
    const double click = noise.Next() * 0.3 * Exp(-t / 0.0025);
    const double v = 1.6 * (body + click);
    wave[i] = v / (1.0 + (v < 0 ? -v : v) * 0.6) * Attack(i, 4) * Release(i, length);  // a little drive
  }
  return {"kick", ToSigned8(wave, 126.0, true), 64, 0, 0, 0};
}

ModSample SynthesiseSnare() {
  const auto length = static_cast<std::size_t>(0.30 * kDrumRateHz);
  std::vector<double> wave(length);
  Noise noise(0x5EA7u);
  double previous = 0.0;
  double smooth = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kDrumRateHz;
    const double tone = (SineTurns(185.0 * t) + 0.5 * SineTurns(330.0 * t)) * Exp(-t / 0.045);
    // First difference then a gentle smoothing: the rattle of the snares, without the hiss.
    const double raw = noise.Next();
    smooth += 0.55 * ((raw - previous) - smooth);
    previous = raw;
    const double rattle = smooth * Exp(-t / 0.085);
    wave[i] = (0.7 * tone + 1.0 * rattle) * Attack(i, 4) * Release(i, length);
  }
  return {"snare", ToSigned8(wave, 124.0, true), 56, 0, 0, 0};
}

ModSample SynthesiseHiHat() {
  // An open hat; the patterns close it with a note cut.
  const auto length = static_cast<std::size_t>(0.36 * kDrumRateHz);
  std::vector<double> wave(length);
  Noise noise(0x4A7u);
  const double metal[] = {3180.0, 4470.0, 5710.0, 6830.0};
  double previous = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kDrumRateHz;
    const double raw = noise.Next();
    const double hiss = raw - previous;
    previous = raw;
    double ring = 0.0;
    for (double hz : metal) ring += SineTurns(hz * t) > 0 ? 0.12 : -0.12;
    wave[i] = (hiss + ring) * Exp(-t / 0.11) * Attack(i, 3) * Release(i, length);
  }
  return {"hihat", ToSigned8(wave, 110.0, true), 40, 0, 0, 0};
}

ModSample SynthesiseSleighBells() {
  // A shake: two dozen little jingles struck within 70 ms, each a pair of high partials that
  // rings for a few tens of milliseconds, over a breath of hiss.
  const auto length = static_cast<std::size_t>(0.32 * kDrumRateHz);
  std::vector<double> wave(length, 0.0);
  Noise noise(0x51E16u);
  for (int j = 0; j < 24; ++j) {
    const double onset = (noise.Next() + 1.0) * 0.035;
    const double hz = 2600.0 + (noise.Next() + 1.0) * 2100.0;
    const double level = 0.5 + 0.25 * (noise.Next() + 1.0);
    const auto first = static_cast<std::size_t>(onset * kDrumRateHz);
    for (std::size_t i = first; i < length; ++i) {
      const double t = static_cast<double>(i - first) / kDrumRateHz;
      const double env = Exp(-t / 0.03) * Attack(i - first, 3);
      wave[i] += level * env * (SineTurns(hz * t) + 0.6 * SineTurns(1.51 * hz * t));
    }
  }
  double previous = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kDrumRateHz;
    const double raw = noise.Next();
    wave[i] += 1.2 * (raw - previous) * Exp(-t / 0.05) * Attack(i, 3);
    wave[i] *= Release(i, length);
    previous = raw;
  }
  return {"sleigh bells", ToSigned8(wave, 118.0, true), 44, 0, 0, 0};
}

std::vector<ModSample> SynthesiseInstruments() {
  return {SynthesiseBells(), SynthesisePad(),   SynthesiseBass(),        SynthesiseKick(),
          SynthesiseSnare(), SynthesiseHiHat(), SynthesiseSleighBells()};
}

}  // namespace music
