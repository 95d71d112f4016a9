// What a comparison needs of a rendering, small enough to keep in the repository: the RMS of
// every 10 ms window and the strongest-peak pitch of every 100 ms window, per stream (one side
// of a stereo rendering, or one channel played alone). A rendering made by a player the tests
// cannot run (a newer libopenmpt than the machine has) is kept as this, and ours is compared
// with it the way sound_test::CompareDriftAligned compares two renderings, the kept one being
// the fixed timeline that ours is re-aligned to.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/envelope.h"

namespace oracle {

struct FingerprintStream {
  std::string name;               // "left", "right", "channel 3"
  std::vector<double> envelope;   // per 10 ms window, RMS at a full scale of 1.0
  std::vector<double> pitch;      // per 100 ms window, Hz; 0 where the window is silent
};

struct Fingerprint {
  int rate = 44100;
  std::string source;  // what made it, one line
  std::vector<FingerprintStream> streams;
  const FingerprintStream* stream(const std::string& name) const;
};

// Of samples at a full scale of 1.0 (libopenmpt's floats).
FingerprintStream FingerprintOf(std::string name, std::span<const double> samples, int rate);

// A text file: a line naming the rate and the source, then for each stream a line with its
// name, one with the envelope (three base-64 digits a window: 18 bits of level in dB, -140 to
// +10; '.' for a silent one) and one with the pitches (tenths of Hz, space-separated).
void WriteFingerprint(std::ostream& out, const Fingerprint& fingerprint);
std::optional<Fingerprint> ReadFingerprint(std::istream& in, std::string* whyNot = nullptr);
std::optional<Fingerprint> ReadFingerprintFile(const std::string& path, std::string* whyNot = nullptr);

struct FingerprintAgreement {
  double envelope = 1;
  sound_test::PitchAgreement pitch;
  long largestLagFrames = 0;
};

// `ours` (at the fingerprint's rate) re-aligned window by window to the kept stream, as
// sound_test::AlignDrift does with two renderings: the envelope correlation over the kept
// stream's span and the pitch agreement where both are audible.
FingerprintAgreement CompareWithFingerprint(std::span<const double> ours, const FingerprintStream& theirs, int rate,
                                            const sound_test::DriftSettings& settings = {});

}  // namespace oracle
