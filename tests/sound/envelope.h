// Comparing two renderings by how loud they are over time: RMS envelopes in short windows and
// their correlation, which does not care about polarity, phase within a window, or
// interpolation noise — only about whether the same things sound at the same times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sound_test {

// One channel out of interleaved frames.
std::vector<double> Channel(std::span<const std::int16_t> interleaved, int channels, int which);
std::vector<double> Channel(std::span<const std::int32_t> interleaved, int channels, int which);
std::vector<double> Channel(std::span<const float> interleaved, int channels, int which);

// RMS of each window of `windowFrames` frames (the last partial window dropped).
std::vector<double> RmsEnvelope(std::span<const double> samples, std::size_t windowFrames);

// Pearson correlation over the common length. Two silent envelopes count as identical (1.0),
// one silent and one not as unrelated (0.0).
double Correlation(std::span<const double> a, std::span<const double> b);

// Correlation of 10 ms RMS envelopes.
double EnvelopeCorrelation(std::span<const double> a, std::span<const double> b, int rate);

// Mean, over windows where either side is audible, of the cosine similarity between the two
// sides' magnitude spectra (frames of `frameSize`, a power of two, Hann window).
double SpectralSimilarity(std::span<const double> a, std::span<const double> b, std::size_t frameSize);

// Two players whose ticks differ slightly in length (whole samples against a carried fraction,
// a CIA reload against 2.5 ms / BPM) drift apart by tens of milliseconds over a minute, so a
// frame-by-frame comparison ends up measuring the drift. These helpers cut `a` into windows,
// find for each the shift of `b` that lines it up best, and compare the two so re-aligned.
struct DriftSettings {
  double windowSeconds = 2.0;     // each window of `a` gets its own shift
  double maxLagSeconds = 0.12;    // searched both ways
  double envelopeSeconds = 0.01;  // RMS window of the envelope
  double pitchSeconds = 0.1;      // window of the strongest-peak pitch
  double pitchTolerance = 0.01;   // relative: 1 % is a sixth of a semitone
};

// Per window of `a`: the frame offset of `b` that best matches it (b[i + lag] is heard with a[i]).
struct DriftAlignment {
  std::size_t windowFrames = 0;
  std::vector<long> lags;
};

// The shift that maximises the correlation of the two envelopes in each window, searched to
// the frame; ties keep the shift closest to the previous window's, so that a stretch of
// silence or a flat held note does not throw the alignment about.
DriftAlignment AlignDrift(std::span<const double> a, std::span<const double> b, int rate,
                          const DriftSettings& settings = {});

// `b` laid on `a`'s timeline (as long as `a`): each window of `a` paired with `b` at that
// window's lag; frames outside `b` are silence.
std::vector<double> Realigned(std::span<const double> b, const DriftAlignment& alignment, std::size_t length);

// The frequency (Hz) of the strongest spectral peak of `samples`, refined between bins;
// 0 when nothing above 20 Hz stands out (silence, a held DC level).
double StrongestPeakHz(std::span<const double> samples, int rate);

struct PitchAgreement {
  int windows = 0;   // pitch windows in which both sides are audible
  int agreeing = 0;  // ...whose strongest peaks lie within the tolerance
  double fraction() const { return windows == 0 ? 1.0 : static_cast<double>(agreeing) / windows; }
};

// Over pitch windows of two renderings already on one timeline. A window counts when both
// sides are audible: above 1/100 of the RMS (-40 dB) of their own loudest window.
PitchAgreement ComparePitch(std::span<const double> a, std::span<const double> b, int rate,
                            const DriftSettings& settings = {});

struct DriftComparison {
  double envelope = 1;  // correlation of the 10 ms envelopes over the whole re-aligned span
  PitchAgreement pitch;
  DriftAlignment alignment;
  long largestLag() const;  // frames, by magnitude
};

// AlignDrift, then the envelope correlation and the pitch agreement of `a` with `b` realigned.
// The span compared is `a`'s length.
DriftComparison CompareDriftAligned(std::span<const double> a, std::span<const double> b, int rate,
                                    const DriftSettings& settings = {});

}  // namespace sound_test
