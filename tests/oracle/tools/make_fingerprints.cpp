// Keeps libopenmpt's rendering of a module as a fingerprint (oracle/fingerprint.h), for the
// tests to hold ours to where the machine's own libopenmpt is older than the one wanted.
// scripts/make-reference-fingerprints.sh builds this against a given libopenmpt and runs it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oracle/fingerprint.h"
#include "oracle/openmpt_render.h"
#include "sound/envelope.h"

namespace {

constexpr int kRate = 44100;

// Hands back 64 so that main can return it directly as the exit status. The other failures have
// their own: 66 for a module that cannot be opened, 65 for one libopenmpt does not play, 73 for
// output that cannot be written.
int Usage() {
  std::fprintf(stderr,
               "usage: make_fingerprints --sides|--channels [--seconds S] MODULE OUT\n"
               "  --sides     the whole song, each side of a hard-panned stereo rendering\n"
               "  --channels  each channel played alone (its two sides summed), S seconds (30)\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  bool sides = false, channels = false;
  double seconds = 30;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A --seconds with no value after it fails its own test and falls through to the "--" branch,
    // so it ends in the usage text, not as a file name.
    if (arg == "--sides") sides = true;
    else if (arg == "--channels") channels = true;
    else if (arg == "--seconds" && i + 1 < argc) seconds = std::stod(argv[++i]);
    else if (arg.starts_with("--")) return Usage();
    else positional.push_back(arg);
  }
  // Equal flags mean that neither mode or both were given; exactly one must be chosen.
  if (sides == channels || positional.size() != 2 || seconds <= 0) return Usage();
  std::ifstream file(positional[0], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "make_fingerprints: cannot read %s\n", positional[0].c_str());
    return 66;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  oracle::Fingerprint fingerprint;
  fingerprint.rate = kRate;
  fingerprint.source = oracle::ReferenceVersion();
  oracle::ReferenceSettings settings;
  settings.rate = kRate;
  if (sides) {
    const std::vector<float> stereo = oracle::RenderReference(bytes, settings);
    if (stereo.empty()) {
      std::fprintf(stderr, "make_fingerprints: libopenmpt does not play %s\n", positional[0].c_str());
      return 65;
    }
    for (int side = 0; side < 2; ++side) {
      const std::vector<double> samples = sound_test::Channel(std::span<const float>(stereo), 2, side);
      fingerprint.streams.push_back(oracle::FingerprintOf(side == 0 ? "left" : "right", samples, kRate));
    }
  } else {
    const int count = oracle::ReferenceChannelCount(bytes);
    if (count == 0) {
      std::fprintf(stderr, "make_fingerprints: libopenmpt does not play %s\n", positional[0].c_str());
      return 65;
    }
    // Set only on this path, so --seconds has no effect on --sides.
    settings.maxSeconds = seconds;
    // Channels count from 1, both for solo and in the stream's name; the other settings carry over
    // from one pass to the next.
    for (int solo = 1; solo <= count; ++solo) {
      settings.solo = solo;
      const std::vector<float> stereo = oracle::RenderReference(bytes, settings);
      std::vector<double> samples(stereo.size() / 2);
      // Left and right alternate, so frame 3 is items 6 and 7. The sum is not halved: 0.75 and 0.5
      // give 1.25.
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = double{stereo[2 * i]} + double{stereo[2 * i + 1]};
      fingerprint.streams.push_back(oracle::FingerprintOf("channel " + std::to_string(solo), samples, kRate));
    }
  }
  std::ofstream out(positional[1]);
  oracle::WriteFingerprint(out, fingerprint);
  // Flushing first brings out errors still held in the buffer; a failed open shows here too, as
  // the stream stays in its failed state.
  if (!out.flush()) {
    std::fprintf(stderr, "make_fingerprints: cannot write %s\n", positional[1].c_str());
    return 73;
  }
  return 0;
}
