#include "sound/envelope.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace sound_test {
namespace {

template <typename T>
std::vector<double> ChannelOf(std::span<const T> interleaved, int channels, int which) {
  std::vector<double> out;
  out.reserve(interleaved.size() / static_cast<std::size_t>(channels));
  for (std::size_t i = static_cast<std::size_t>(which); i < interleaved.size(); i += static_cast<std::size_t>(channels))
    out.push_back(static_cast<double>(interleaved[i]));
  return out;
}

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wn(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wn;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wn *= w;
      }
    }
  }
}

std::vector<double> MagnitudeSpectrum(std::span<const double> frame) {
  std::vector<std::complex<double>> a(frame.size());
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(frame.size()));
    a[i] = frame[i] * hann;
  }
  Fft(a);
  std::vector<double> magnitude(frame.size() / 2);
  for (std::size_t i = 0; i < magnitude.size(); ++i) magnitude[i] = std::abs(a[i]);
  return magnitude;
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

std::vector<double> RmsEnvelope(std::span<const double> samples, std::size_t windowFrames) {
  std::vector<double> envelope;
  for (std::size_t start = 0; start + windowFrames <= samples.size(); start += windowFrames) {
    double sum = 0;
    for (std::size_t i = start; i < start + windowFrames; ++i) sum += samples[i] * samples[i];
    envelope.push_back(std::sqrt(sum / static_cast<double>(windowFrames)));
  }
  return envelope;
}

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
  constexpr double kFlat = 1e-9;
  if (aa < kFlat && bb < kFlat) return 1.0;
  if (aa < kFlat || bb < kFlat) return 0.0;
  return ab / std::sqrt(aa * bb);
}

double EnvelopeCorrelation(std::span<const double> a, std::span<const double> b, int rate) {
  const auto window = static_cast<std::size_t>(rate / 100);
  const std::vector<double> ea = RmsEnvelope(a, window);
  const std::vector<double> eb = RmsEnvelope(b, window);
  return Correlation(ea, eb);
}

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
  return frames == 0 ? 1.0 : total / frames;
}

}  // namespace sound_test
