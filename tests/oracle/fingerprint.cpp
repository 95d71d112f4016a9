/*
 * Turns a rendering into a compact text record and scores another rendering against such a record.
 * FingerprintOf measures a stream, WriteFingerprint rounds and prints it, and ReadFingerprint
 * parses it back, so a stream read from a file differs from the measured one by that rounding.
 * CompareWithFingerprint holds the kept stream's timeline fixed, finds one lag for each comparison
 * window, and uses the same lags for the envelope correlation and the pitch count. It takes the
 * rate as an argument and checks it against nothing, so the caller must pass samples at the rate
 * of the kept stream.
 */
#include "oracle/fingerprint.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

namespace oracle {
namespace {

constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Levels in decibels of full scale (1.0), 18 bits of them (three digits a window): from
// -140 dB, below which a window is silence, to +10 dB, in steps of 0.0006 dB, finer than the
// wobble of a steady tone's envelope, which a correlation of two such envelopes measures.
// A silent window is written as one '.'.
constexpr double kLevels = (1 << 18) - 1;
constexpr char kSilence = '.';
constexpr double kLowestDb = -140, kHighestDb = 10;
constexpr std::string_view kMagic = "fingerprint";

// Rounds to the nearest frame, so a product that lands a hair under a whole number does not lose a
// frame: 0.01 s at 44100 Hz is 441.
std::size_t Frames(double seconds, int rate) { return static_cast<std::size_t>(std::lround(seconds * rate)); }

std::string EncodeEnvelope(const std::vector<double>& envelope) {
  std::string out;
  out.reserve(3 * envelope.size());
  for (double v : envelope) {
    // The logarithm of zero is minus infinity, so a zero level goes straight to the bottom of the
    // scale, which becomes q == 0 and a '.'.
    const double db = v > 0 ? 20 * std::log10(v) : kLowestDb;
    const auto q = static_cast<unsigned>(
        std::lround(std::clamp((db - kLowestDb) / (kHighestDb - kLowestDb), 0.0, 1.0) * kLevels));
    if (q == 0) {
      out.push_back(kSilence);
      continue;
    }
    // Most significant digit first, as DecodeEnvelope shifts them back in. A level of 1.0 is 0 dB,
    // 140/150 of the scale, so q is 244667, which splits into 59, 46 and 59 and is written "7u7".
    for (const int shift : {12, 6, 0}) out.push_back(kDigits[q >> shift & 63]);
  }
  return out;
}

bool DecodeEnvelope(const std::string& text, std::vector<double>& envelope) {
  envelope.clear();
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == kSilence) {
      envelope.push_back(0.0);
      ++i;
      continue;
    }
    // Silent windows take one character and others three, so the text length says nothing of the
    // window count. A remainder of one or two digits means the text was cut or damaged.
    if (i + 3 > text.size()) return false;
    std::size_t q = 0;
    for (std::size_t j = i; j < i + 3; ++j) {
      const std::size_t digit = kDigits.find(text[j]);
      if (digit == std::string_view::npos) return false;
      q = q << 6 | digit;
    }
    i += 3;
    envelope.push_back(std::pow(10.0, (kLowestDb + static_cast<double>(q) / kLevels * (kHighestDb - kLowestDb)) / 20));
  }
  return true;
}

// Returns nullopt so that a reader can give its reason and leave in one return statement; whyNot
// may be null when the caller wants no reason.
std::nullopt_t Fail(std::string* whyNot, const std::string& why) {
  if (whyNot) *whyNot = why;
  return std::nullopt;
}

// Prefix sums of squares, so that any window's RMS at any shift costs two lookups; frames
// outside the rendering count as silence.
class ShiftedRms {
 public:
  explicit ShiftedRms(std::span<const double> samples) : sums_(samples.size() + 1, 0.0) {
    for (std::size_t i = 0; i < samples.size(); ++i) sums_[i + 1] = sums_[i] + samples[i] * samples[i];
  }
  double At(long start, std::size_t frames) const {
    const long size = static_cast<long>(sums_.size()) - 1;
    // Both ends are clamped to the samples, yet the division below is by the full frame count, so
    // the missing part weighs in as zeros. At(-100, 441) sums frames 0 to 340 and divides by 441.
    const long from = std::clamp(start, 0L, size), to = std::clamp(start + static_cast<long>(frames), 0L, size);
    const double sum = sums_[static_cast<std::size_t>(to)] - sums_[static_cast<std::size_t>(from)];
    // Rounding can leave the difference of two sums a little below zero, which the square root
    // would turn into NaN.
    return std::sqrt(std::max(0.0, sum) / static_cast<double>(frames));
  }

 private:
  std::vector<double> sums_;
};

}  // namespace

// The pointer leads into streams, so it holds only while the fingerprint lives and that vector is
// unchanged. The first of several equal names wins, and an unknown name gives null.
const FingerprintStream* Fingerprint::stream(const std::string& name) const {
  for (const FingerprintStream& s : streams)
    if (s.name == name) return &s;
  return nullptr;
}

FingerprintStream FingerprintOf(std::string name, std::span<const double> samples, int rate) {
  FingerprintStream out;
  out.name = std::move(name);
  const sound_test::DriftSettings settings;
  out.envelope = sound_test::RmsEnvelope(samples, Frames(settings.envelopeSeconds, rate));
  const std::size_t window = Frames(settings.pitchSeconds, rate);
  // Only whole windows are measured; a tail shorter than one gets no pitch.
  for (std::size_t at = 0; at + window <= samples.size(); at += window)
    out.pitch.push_back(sound_test::StrongestPeakHz(samples.subspan(at, window), rate));
  return out;
}

void WriteFingerprint(std::ostream& out, const Fingerprint& fingerprint) {
  out << kMagic << ' ' << fingerprint.rate << ' ' << fingerprint.source << '\n';
  // Three lines a stream, even when the envelope or the pitches are empty, because ReadFingerprint
  // takes lines in threes. A name or source must therefore hold no line break.
  for (const FingerprintStream& s : fingerprint.streams) {
    out << s.name << '\n' << EncodeEnvelope(s.envelope) << '\n';
    for (std::size_t i = 0; i < s.pitch.size(); ++i) out << (i ? " " : "") << std::lround(s.pitch[i] * 10);
    out << '\n';
  }
}

std::optional<Fingerprint> ReadFingerprint(std::istream& in, std::string* whyNot) {
  Fingerprint out;
  std::string line;
  if (!std::getline(in, line)) return Fail(whyNot, "empty");
  std::istringstream head(line);
  std::string magic;
  if (!(head >> magic >> out.rate) || magic != kMagic || out.rate <= 0)
    return Fail(whyNot, "not a fingerprint: " + line.substr(0, 40));
  // The source may contain spaces, so it is the rest of the line after the blanks that follow the
  // rate.
  std::getline(head >> std::ws, out.source);
  std::string name, envelope, pitches;
  while (std::getline(in, name)) {
    if (!std::getline(in, envelope) || !std::getline(in, pitches))
      return Fail(whyNot, "stream \"" + name + "\" is cut short");
    FingerprintStream s;
    s.name = name;
    if (!DecodeEnvelope(envelope, s.envelope))
      return Fail(whyNot, "stream \"" + name + "\": the envelope is not two digits a window");
    std::istringstream p(pitches);
    for (long tenths; p >> tenths;) s.pitch.push_back(static_cast<double>(tenths) / 10);
    // The loop ends either at the end of the line or at text that is no number, and only the first
    // sets eof. An empty line passes and gives no pitches.
    if (!p.eof()) return Fail(whyNot, "stream \"" + name + "\": a pitch is not a number");
    out.streams.push_back(std::move(s));
  }
  return out;
}

std::optional<Fingerprint> ReadFingerprintFile(const std::string& path, std::string* whyNot) {
  std::ifstream file(path);
  if (!file) return Fail(whyNot, "cannot read " + path);
  return ReadFingerprint(file, whyNot);
}

FingerprintAgreement CompareWithFingerprint(std::span<const double> ours, const FingerprintStream& theirs, int rate,
                                            const sound_test::DriftSettings& settings) {
  const std::size_t envelopeFrames = Frames(settings.envelopeSeconds, rate);
  const std::size_t perWindow = Frames(settings.windowSeconds, rate) / envelopeFrames;
  const std::size_t perPitch = Frames(settings.pitchSeconds, rate) / envelopeFrames;
  const long maxLag = std::lround(settings.maxLagSeconds * rate);
  // A twentieth of an envelope window is the first search step, 22 frames where a window is 441;
  // the second pass then goes frame by frame between neighbouring steps.
  const long coarse = std::max(1L, static_cast<long>(envelopeFrames) / 20);
  // Where one player ends the song sooner, the other is heard against silence.
  std::vector<double> ea = theirs.envelope;
  ea.resize(std::max(ea.size(), ours.size() / envelopeFrames), 0.0);
  std::vector<double> theirPitch = theirs.pitch;
  theirPitch.resize(ea.size() / perPitch, 0.0);

  const ShiftedRms rms(ours);
  FingerprintAgreement out;
  std::vector<long> lags;
  long previous = 0;
  for (std::size_t first = 0; first < ea.size(); first += perWindow) {
    const std::span<const double> a = std::span<const double>(ea).subspan(first, std::min(perWindow, ea.size() - first));
    std::vector<double> b(a.size());
    long best = previous;
    // Below the range of a correlation coefficient, so the first lag tried replaces it.
    double bestScore = -2;
    auto consider = [&](long lag) {
      for (std::size_t j = 0; j < a.size(); ++j)
        b[j] = rms.At(static_cast<long>((first + j) * envelopeFrames) + lag, envelopeFrames);
      const double score = sound_test::Correlation(a, b);
      constexpr double kTie = 1e-12;
      // Equal scores, as in a stretch of silence, go to the lag nearest the previous window's, so
      // the alignment does not jump where nothing guides it.
      if (score > bestScore + kTie ||
          (score > bestScore - kTie && std::labs(lag - previous) < std::labs(best - previous))) {
        bestScore = score;
        best = lag;
      }
    };
    // A single envelope window has no shape to correlate, so a last stretch that short keeps the
    // previous lag.
    if (a.size() >= 2) {
      for (long lag = -maxLag; lag <= maxLag; lag += coarse) consider(lag);
      const long centre = best;
      for (long lag = std::max(-maxLag, centre - coarse); lag <= std::min(maxLag, centre + coarse); ++lag)
        consider(lag);
    }
    lags.push_back(best);
    previous = best;
    if (std::labs(best) > std::labs(out.largestLagFrames)) out.largestLagFrames = best;
  }
  auto lagAt = [&](std::size_t envelopeWindow) { return lags[std::min(envelopeWindow / perWindow, lags.size() - 1)]; };

  std::vector<double> eb(ea.size());
  for (std::size_t j = 0; j < ea.size(); ++j)
    eb[j] = rms.At(static_cast<long>(j * envelopeFrames) + lagAt(j), envelopeFrames);
  out.envelope = sound_test::Correlation(ea, eb);

  // Pitch windows: a kept one's level from its ten envelope windows, ours from the frames.
  const std::size_t pitchFrames = perPitch * envelopeFrames;
  std::vector<double> ra(theirPitch.size()), rb(theirPitch.size());
  for (std::size_t w = 0; w < theirPitch.size(); ++w) {
    double sum = 0;
    for (std::size_t j = w * perPitch; j < (w + 1) * perPitch; ++j) sum += ea[j] * ea[j];
    ra[w] = std::sqrt(sum / static_cast<double>(perPitch));
    rb[w] = rms.At(static_cast<long>(w * pitchFrames) + lagAt(w * perPitch), pitchFrames);
  }
  const double loudA = ra.empty() ? 0 : *std::max_element(ra.begin(), ra.end());
  const double loudB = rb.empty() ? 0 : *std::max_element(rb.begin(), rb.end());
  std::vector<double> window(pitchFrames);
  for (std::size_t w = 0; w < theirPitch.size(); ++w) {
    // A window more than 40 dB under the loudest on either side is left out, so a note that one
    // side lacks lowers the envelope score and not the pitch score. The tests for zero cover
    // streams that are silent throughout, where the threshold itself is zero.
    if (ra[w] < loudA / 100 || rb[w] < loudB / 100 || ra[w] <= 0 || rb[w] <= 0) continue;
    const long start = static_cast<long>(w * pitchFrames) + lagAt(w * perPitch);
    for (std::size_t i = 0; i < pitchFrames; ++i) {
      const long at = start + static_cast<long>(i);
      window[i] = at >= 0 && at < static_cast<long>(ours.size()) ? ours[static_cast<std::size_t>(at)] : 0.0;
    }
    const double fa = theirPitch[w], fb = sound_test::StrongestPeakHz(window, rate);
    ++out.pitch.windows;
    if (std::abs(fa - fb) <= settings.pitchTolerance * std::max(fa, fb)) ++out.pitch.agreeing;
  }
  return out;
}

}  // namespace oracle
