/*
 * Measures how alike two sampled signals sound, by loudness over time, by spectrum and by
 * strongest pitch. The drift comparison first finds a lag for each window of `a` by correlating
 * RMS envelopes, then builds a copy of `b` moved by those lags, and only then compares envelopes
 * and pitch, since both of those pair up windows by position. The spectral measures share one
 * in-place FFT that needs a power-of-two length. No state is kept between calls; lags are counted
 * in frames and lengths given in seconds are converted with the sample rate.
 */
#include "sound/envelope.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>

namespace sound_test {
namespace {

// Takes every `channels`-th value starting at `which`: with 2 channels and which = 1 it reads
// indexes 1, 3, 5. Values are converted but not scaled, so 16-bit input stays in the thousands
// while float input keeps its own range; the fixed thresholds further down see those raw units.
template <typename T>
std::vector<double> ChannelOf(std::span<const T> interleaved, int channels, int which) {
  std::vector<double> out;
  out.reserve(interleaved.size() / static_cast<std::size_t>(channels));
  for (std::size_t i = static_cast<std::size_t>(which); i < interleaved.size(); i += static_cast<std::size_t>(channels))
    out.push_back(static_cast<double>(interleaved[i]));
  return out;
}

// std::complex's operator* guards against infinities and NaNs through a library call, which
// made the FFT several times slower; none can occur here.
std::complex<double> Times(std::complex<double> x, std::complex<double> y) {
  return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

// Iterative radix-2 transform, overwriting its input. The length must be a power of two, because
// both the index reversal and the doubling of `len` rely on it.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // j follows i with its bits reversed, by adding one from the top bit downwards: for n = 8 it
  // runs 4, 2, 6, 1, 5, 3, 7.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swapping only when i < j handles each pair once; without the test the second visit would
    // undo the first.
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins pairs of finished half-length transforms into one of `len`, so the short
  // lengths have to come first.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wn(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = Times(a[i + k + len / 2], wn);
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wn = Times(wn, w);
      }
    }
  }
}

// Returns bins 0 to n/2 - 1 only: for real input the upper half mirrors the lower. The Hann window
// fades the frame's ends so that a tone falling between bins spreads less into distant ones.
std::vector<double> MagnitudeSpectrum(std::span<const double> frame) {
  std::vector<std::complex<double>> a(frame.size());
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const double hann =
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(frame.size()));
    a[i] = frame[i] * hann;
  }
  Fft(a);
  std::vector<double> magnitude(frame.size() / 2);
  for (std::size_t i = 0; i < magnitude.size(); ++i) magnitude[i] = std::abs(a[i]);
  return magnitude;
}

// Sums of squares from the start, so that the RMS of any window of `b` at any shift costs two
// look-ups: the lag search tries hundreds of shifts per window.
std::vector<double> SquareSums(std::span<const double> samples) {
  std::vector<double> sums(samples.size() + 1, 0.0);
  for (std::size_t i = 0; i < samples.size(); ++i) sums[i + 1] = sums[i] + samples[i] * samples[i];
  return sums;
}

// RMS of frames [from, from + length) of the signal whose SquareSums these are; frames outside it
// are silence.
double RmsAt(const std::vector<double>& sums, long from, std::size_t length) {
  const long n = static_cast<long>(sums.size()) - 1;
  // Both ends are clamped but the division is by the full length, which is what makes outside
  // frames count as silence: from = -4 and length = 10 average the energy of frames 0 to 5 over
  // 10.
  const long lo = std::clamp(from, 0L, n);
  const long hi = std::clamp(from + static_cast<long>(length), 0L, n);
  const double sum = std::max(0.0, sums[static_cast<std::size_t>(hi)] - sums[static_cast<std::size_t>(lo)]);
  return std::sqrt(sum / static_cast<double>(length));
}

// At least 1, because callers step their loops by the result and divide by it. 0.01 s at 44100 Hz
// gives 441.
std::size_t Frames(double seconds, int rate) {
  return static_cast<std::size_t>(std::max(1L, std::lround(seconds * rate)));
}

}  // namespace

std::vector<double> Channel(std::span<const std::int16_t> interleaved, int channels, int which) {
  return ChannelOf(interleaved, channels, which);
}
std::vector<double> Channel(std::span<const std::int32_t> interleaved, int channels, int which) {
  return ChannelOf(interleaved, channels, which);
}
std::vector<double> Channel(std::span<const float> interleaved, int channels, int which) {
  return ChannelOf(interleaved, channels, which);
}

// `windowFrames` must be at least 1, as the loop advances by it.
std::vector<double> RmsEnvelope(std::span<const double> samples, std::size_t windowFrames) {
  std::vector<double> envelope;
  for (std::size_t start = 0; start + windowFrames <= samples.size(); start += windowFrames) {
    double sum = 0;
    for (std::size_t i = start; i < start + windowFrames; ++i) sum += samples[i] * samples[i];
    envelope.push_back(std::sqrt(sum / static_cast<double>(windowFrames)));
  }
  return envelope;
}

// Subtracting the means and dividing by both spreads removes level and gain, so an envelope and
// the same one at half volume still score 1. Empty input also scores 1.
double Correlation(std::span<const double> a, std::span<const double> b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n == 0) return 1.0;
  double meanA = 0, meanB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= static_cast<double>(n);
  meanB /= static_cast<double>(n);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += (a[i] - meanA) * (b[i] - meanB);
    aa += (a[i] - meanA) * (a[i] - meanA);
    bb += (b[i] - meanB) * (b[i] - meanB);
  }
  // Flat means hardly any deviation from the mean, so a steady non-zero level is treated like
  // silence. The tests also keep the division below from meeting a zero.
  constexpr double kFlat = 1e-9;
  if (aa < kFlat && bb < kFlat) return 1.0;
  if (aa < kFlat || bb < kFlat) return 0.0;
  return ab / std::sqrt(aa * bb);
}

// The window is a whole number of frames, 441 at 44100 Hz, so `rate` must be at least 100.
double EnvelopeCorrelation(std::span<const double> a, std::span<const double> b, int rate) {
  const auto window = static_cast<std::size_t>(rate / 100);
  const std::vector<double> ea = RmsEnvelope(a, window);
  const std::vector<double> eb = RmsEnvelope(b, window);
  return Correlation(ea, eb);
}

// Magnitudes drop the phase and are not negative, so each frame scores between 0 and 1 whatever
// the gain of either side.
double SpectralSimilarity(std::span<const double> a, std::span<const double> b, std::size_t frameSize) {
  const std::size_t n = std::min(a.size(), b.size());
  double total = 0;
  int frames = 0;
  for (std::size_t start = 0; start + frameSize <= n; start += frameSize) {
    const std::vector<double> sa = MagnitudeSpectrum(a.subspan(start, frameSize));
    const std::vector<double> sb = MagnitudeSpectrum(b.subspan(start, frameSize));
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < sa.size(); ++i) {
      ab += sa[i] * sb[i];
      aa += sa[i] * sa[i];
      bb += sb[i] * sb[i];
    }
    // Windows too quiet to hear (both below about -80 dB of full scale) are left out.
    constexpr double kAudible = 1e3;
    if (aa < kAudible && bb < kAudible) continue;
    total += (aa > 0 && bb > 0) ? ab / std::sqrt(aa * bb) : 0.0;
    ++frames;
  }
  // Only counted frames enter the mean; if none was audible the two sides are taken as alike.
  return frames == 0 ? 1.0 : total / frames;
}

// At 44100 Hz with the default settings, a window is 88200 frames with 200 envelope points, lags
// run from -5292 to 5292, and the coarse step is 441 / 20 = 22. That makes 482 coarse tries and at
// most 45 fine ones, instead of 10585.
DriftAlignment AlignDrift(std::span<const double> a, std::span<const double> b, int rate,
                          const DriftSettings& settings) {
  DriftAlignment out;
  out.windowFrames = Frames(settings.windowSeconds, rate);
  const std::size_t envelopeFrames = Frames(settings.envelopeSeconds, rate);
  const long maxLag = std::lround(settings.maxLagSeconds * rate);
  // A coarse pass in steps well under one envelope window, then every frame around its best.
  const long coarse = std::max(1L, static_cast<long>(envelopeFrames) / 20);
  const std::vector<double> aSums = SquareSums(a);
  const std::vector<double> bSums = SquareSums(b);
  long previous = 0;
  for (std::size_t start = 0; start < a.size(); start += out.windowFrames) {
    const std::size_t end = std::min(a.size(), start + out.windowFrames);
    std::vector<double> ea;
    for (std::size_t at = start; at + envelopeFrames <= end; at += envelopeFrames)
      ea.push_back(RmsAt(aSums, static_cast<long>(at), envelopeFrames));
    std::vector<double> eb(ea.size());
    // Stays the answer when the window is too short to be searched.
    long best = previous;
    // Below any correlation, so the first lag tried is always taken.
    double bestScore = -2;
    auto consider = [&](long lag) {
      for (std::size_t j = 0; j < ea.size(); ++j)
        eb[j] = RmsAt(bSums, static_cast<long>(start + j * envelopeFrames) + lag, envelopeFrames);
      const double score = Correlation(ea, eb);
      constexpr double kTie = 1e-12;
      // With previous = 441 and every score equal, the coarse pass moves up to 450, the grid point
      // nearest 441, and the fine pass then settles on 441 itself.
      if (score > bestScore + kTie ||
          (score > bestScore - kTie && std::labs(lag - previous) < std::labs(best - previous))) {
        bestScore = score;
        best = lag;
      }
    };
    // One envelope point has no shape to correlate, so a short tail of `a` takes over the previous
    // lag.
    if (ea.size() >= 2) {
      for (long lag = -maxLag; lag <= maxLag; lag += coarse) consider(lag);
      // Copied because `best` changes during the fine pass, and the loop's bounds must not move
      // with it.
      const long centre = best;
      for (long lag = std::max(-maxLag, centre - coarse); lag <= std::min(maxLag, centre + coarse); ++lag)
        consider(lag);
    }
    out.lags.push_back(best);
    previous = best;
  }
  return out;
}

std::vector<double> Realigned(std::span<const double> b, const DriftAlignment& alignment, std::size_t length) {
  std::vector<double> out(length, 0.0);
  if (alignment.windowFrames == 0) return out;
  for (std::size_t i = 0; i < length; ++i) {
    // Frames past the last window use its lag. With no lags the subtraction wraps to a huge value,
    // but the next line then uses a shift of 0 and does not index.
    const std::size_t w = std::min(i / alignment.windowFrames, alignment.lags.size() - 1);
    const long at = static_cast<long>(i) + (alignment.lags.empty() ? 0 : alignment.lags[w]);
    if (at >= 0 && at < static_cast<long>(b.size())) out[i] = b[static_cast<std::size_t>(at)];
  }
  return out;
}

// Finds the loudest bin of a windowed spectrum, then places the peak between bins from its two
// neighbours. 4410 samples are padded to 16384, which at 44100 Hz makes bins about 2.7 Hz apart.
double StrongestPeakHz(std::span<const double> samples, int rate) {
  if (samples.size() < 4) return 0;
  // Zero-padded well past the window, so that bins are a few Hz apart and the parabola
  // between them resolves far finer than the 1 % asked of a comparison.
  std::size_t size = 1;
  while (size < 2 * samples.size()) size <<= 1;
  // Without its mean, so that a DC offset (a voice parked on a non-zero word) does not leak
  // into the lowest bins and pass for a note.
  double mean = 0;
  for (double v : samples) mean += v;
  mean /= static_cast<double>(samples.size());
  std::vector<std::complex<double>> spectrum(size);
  double energy = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double hann =
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(samples.size()));
    spectrum[i] = (samples[i] - mean) * hann;
    energy += (samples[i] - mean) * (samples[i] - mean);
  }
  // A held level leaves only rounding residue once the mean is gone; this stops that residue from
  // being read as a pitch.
  if (energy <= 1e-18 * static_cast<double>(samples.size())) return 0;
  Fft(spectrum);
  const double binHz = static_cast<double>(rate) / static_cast<double>(size);
  const auto lowest = static_cast<std::size_t>(std::ceil(20.0 / binHz));
  std::size_t peak = 0;
  double peakMagnitude = 0;
  // Starting at 1 or above and stopping short of size / 2 gives every candidate a neighbour on
  // both sides, and leaves 0 free to mean that no peak was found.
  for (std::size_t k = std::max<std::size_t>(lowest, 1); k + 1 < size / 2; ++k) {
    const double m = std::abs(spectrum[k]);
    if (m > peakMagnitude) {
      peakMagnitude = m;
      peak = k;
    }
  }
  if (peak == 0) return 0;
  // A Hann window's main lobe is close to a Gaussian, whose logarithm a parabola fits.
  const double l = std::log(std::abs(spectrum[peak - 1]) + 1e-300);
  const double c = std::log(peakMagnitude);
  const double r = std::log(std::abs(spectrum[peak + 1]) + 1e-300);
  const double curvature = l - 2 * c + r;
  // The parabola's vertex leans towards the louder neighbour: l = 1, c = 2, r = 1.5 give curvature
  // -1.5 and offset +0.17. The clamp keeps it within half a bin when the peak sits at the search's
  // lower edge beside a stronger bin.
  const double offset = curvature < 0 ? std::clamp(0.5 * (l - r) / curvature, -0.5, 0.5) : 0.0;
  return (static_cast<double>(peak) + offset) * binHz;
}

PitchAgreement ComparePitch(std::span<const double> a, std::span<const double> b, int rate,
                            const DriftSettings& settings) {
  const std::size_t window = Frames(settings.pitchSeconds, rate);
  const std::size_t n = std::min(a.size(), b.size());
  const std::vector<double> ra = RmsEnvelope(a.first(n), window);
  const std::vector<double> rb = RmsEnvelope(b.first(n), window);
  const double loudA = ra.empty() ? 0 : *std::max_element(ra.begin(), ra.end());
  const double loudB = rb.empty() ? 0 : *std::max_element(rb.begin(), rb.end());
  PitchAgreement out;
  for (std::size_t w = 0; w < ra.size(); ++w) {
    // The tests against zero are needed for a wholly silent side, whose loudest window is 0 and so
    // excludes nothing by ratio.
    if (ra[w] < loudA / 100 || rb[w] < loudB / 100 || ra[w] <= 0 || rb[w] <= 0) continue;
    const double fa = StrongestPeakHz(a.subspan(w * window, window), rate);
    const double fb = StrongestPeakHz(b.subspan(w * window, window), rate);
    ++out.windows;
    // Relative to the higher pitch: 300 against 303 Hz agrees at 1 % (3 <= 3.03), 300 against 304
    // does not. Two windows without a peak both read 0 and agree.
    if (std::abs(fa - fb) <= settings.pitchTolerance * std::max(fa, fb)) ++out.agreeing;
  }
  return out;
}

// Keeps the sign; of equal magnitudes the earlier window's lag wins, and without lags the result
// is 0.
long DriftComparison::largestLag() const {
  long largest = 0;
  for (long lag : alignment.lags)
    if (std::labs(lag) > std::labs(largest)) largest = lag;
  return largest;
}

DriftComparison CompareDriftAligned(std::span<const double> a, std::span<const double> b, int rate,
                                    const DriftSettings& settings) {
  DriftComparison out;
  out.alignment = AlignDrift(a, b, rate, settings);
  // Cut or padded to the length of `a`, so both envelopes have the same number of windows and a
  // missing end of `b` lowers the score as silence.
  const std::vector<double> shifted = Realigned(b, out.alignment, a.size());
  const std::vector<double> ea = RmsEnvelope(a, Frames(settings.envelopeSeconds, rate));
  const std::vector<double> eb = RmsEnvelope(shifted, Frames(settings.envelopeSeconds, rate));
  out.envelope = Correlation(ea, eb);
  out.pitch = ComparePitch(a, shifted, rate, settings);
  return out;
}

}  // namespace sound_test
