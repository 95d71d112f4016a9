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

}  // namespace sound_test
