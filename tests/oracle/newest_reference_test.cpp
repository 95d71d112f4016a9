// Our replayer held to the newest libopenmpt's renderings, kept as fingerprints under
// tests/oracle/reference (scripts/make-reference-fingerprints.sh made them): the MOD test suite
// side for side, and real modules from Debian's game data packages channel for channel. The
// machine's own libopenmpt, older, stays the live oracle of the other tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/fingerprint.h"
#include "oracle/our_channels.h"
#include "target/sound/mod_module.h"

namespace {

// Our renderings are made at this rate and it is also what CompareWithFingerprint is given. The
// rate stored in a fingerprint is not looked at here, so the kept files must have been made at
// 44100 Hz too.
constexpr int kRate = 44100;
const std::filesystem::path kReferenceDir = XMAS93_SOURCE_DIR "/tests/oracle/reference";
const std::filesystem::path kSuiteDir = XMAS93_SOURCE_DIR "/../shared/mods/openmpt-tests";

// What "agrees" means for a side or a channel.
constexpr double kEnvelopeAgrees = 0.95;
constexpr double kPitchAgrees = 0.9;

// A file that cannot be opened gives an empty vector, so the tests look for the file first and
// then rely on the parser to refuse bad contents.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Records the failure without ending the test, as a function that returns a value cannot use the
// ASSERT macros. The empty fingerprint it then returns has no streams, so the caller's own check
// of its streams stops the test.
oracle::Fingerprint LoadFingerprint(const std::filesystem::path& path) {
  std::string why;
  auto fingerprint = oracle::ReadFingerprintFile(path.string(), &why);
  if (!fingerprint) ADD_FAILURE() << path << ": " << why;
  return fingerprint.value_or(oracle::Fingerprint{});
}

// A rendering's fingerprint taken apart and put back, and ours compared with it: a copy of
// itself agrees fully, the same sound some milliseconds late is found by the re-alignment, and
// a wrong pitch, a missing note or a damaged file are caught.
TEST(Fingerprint, FindsWhatAComparisonOfTheTwoRenderingsWould) {
  // Notes of 300 ms and 200 ms silences, at 440 Hz then 660 Hz, for 6 s.
  auto tones = [](double secondHz, bool dropNote) {
    std::vector<double> s(6 * kRate, 0.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const std::size_t note = i / (kRate / 2);
      // Each half second is 22050 frames, of which the first 13230 sound. Note 5 is the stretch
      // from 2.5 s to 2.8 s, one of those played at secondHz.
      const bool on = i % (kRate / 2) < kRate * 3 / 10 && !(dropNote && note == 5);
      const double hz = note % 2 == 0 ? 440.0 : secondHz;
      if (on) s[i] = 0.25 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate);
    }
    return s;
  };
  const std::vector<double> theirs = tones(660, false);
  oracle::Fingerprint kept;
  kept.source = "a test";
  kept.streams.push_back(oracle::FingerprintOf("left", theirs, kRate));
  std::stringstream file;
  oracle::WriteFingerprint(file, kept);
  std::string why;
  const auto read = oracle::ReadFingerprint(file, &why);
  ASSERT_TRUE(read) << why;
  ASSERT_NE(read->stream("left"), nullptr);
  EXPECT_EQ(read->source, "a test");
  EXPECT_EQ(read->stream("right"), nullptr);

  std::vector<double> late(theirs.size(), 0.0);
  // The last 1500 frames are dropped to keep the length; they fall in the closing 200 ms of
  // silence, so no note is cut.
  std::copy(theirs.begin(), theirs.end() - 1500, late.begin() + 1500);  // 34 ms
  const struct {
    const char* what;
    std::vector<double> ours;
    bool envelopeAgrees, pitchAgrees;
  } cases[] = {
      {"the same", theirs, true, true},
      {"34 ms late", late, true, true},
      {"a fifth too high on every other note", tones(990, false), true, false},
      {"a note missing", tones(660, true), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const oracle::FingerprintAgreement a = oracle::CompareWithFingerprint(c.ours, *read->stream("left"), kRate);
    // Compared with == so that a case expected to disagree fails when it agrees, as well as the
    // reverse.
    EXPECT_EQ(a.envelope >= 0.99, c.envelopeAgrees) << a.envelope;
    EXPECT_EQ(a.pitch.fraction() >= 0.95, c.pitchAgrees) << a.pitch.fraction();
    // Twelve notes of three 100 ms windows make 36, or 33 with one note missing. The bound keeps a
    // good fraction from resting on a handful of windows.
    EXPECT_GT(a.pitch.windows, 30);
  }

  // The damage includes an envelope with a fourth digit left over, a stream without its pitch
  // line, a pitch that is no number, and a first line that does not start as a fingerprint does.
  for (const char* damaged : {"", "fingerprint 44100 x\nleft\nAAAA\n0\n", "fingerprint 44100 x\nleft\nAAAA\n",
                              "fingerprint 44100 x\nleft\nAAA\n12 x3\n", "a text file\n"}) {
    SCOPED_TRACE(damaged);
    std::istringstream in(damaged);
    std::string reason;
    EXPECT_FALSE(oracle::ReadFingerprint(in, &reason));
    EXPECT_FALSE(reason.empty());
  }
}

// The suite, each side of ours against the same side of the newest libopenmpt's rendering.
// finetune.mod is held to its ProTracker recording instead (SuiteLeftRight), as libopenmpt's
// own notes say it plays it wrong.
struct SuiteCase {
  const char* file;
  // Whether both sides are expected to agree. The test holds the entry to this in both directions,
  // so a false entry fails once the renderings come to agree.
  bool agrees;
  const char* reason = "";  // where it does not: which follows the file's description
};

const SuiteCase kSuiteCases[] = {
    {"AmigaLimitsFinetune.mod", false,
     "left, rows 0-15: B-3 (113) of the finetune +4 sample; ours plays that finetune's period 110 "
     "(504 Hz), an exact octave over its right (252 Hz, period 220), in tune as the description asks "
     "(AmigaLimitsFinetuneStaysInTune); libopenmpt plays the right as ours but holds the left at 113 "
     "(490 Hz)"},
    {"ArpWraparound.mod", false,
     "left: arpeggios past the period table; ours reads on into the next finetune's row (C#-4 becomes "
     "that row's C-1, as the description has it) and plays what the recorded right does to within 0.4 % "
     "(ArpWraparoundPlaysTheRecordedPitches), libopenmpt takes finetune 0's row, 0.5-0.7 % flatter"},
    {"DelayBreak.mod", true},
    {"InstrDelay.mod", true},
    {"InstrSwapRetrigger.mod", true},
    {"NoteDelay-NextRow.mod", true},
    {"PTInstrSwap.mod", true},
    {"PTInstrVolume.mod", true},
    {"PTRetrigger.mod", true},
    {"PTStoppedSwap.mod", false,
     "left, rows 1 and 3: ours swaps the square into the stopped voice (764 Hz), as the description asks "
     "(PTStoppedSwapSwapsIntoAStoppedVoiceButNotToAOneShot); libopenmpt is near silent there"},
    {"PTSwapEmpty.mod", false,
     "pitch only: the 909 clap is noise, and in its windows at 2.0, 4.4 and 6.8 s, on both sides (the "
     "right being plain notes), the strongest peak is near 1180 Hz in ours, 1115 Hz in libopenmpt; the "
     "envelopes agree (0.987 left, 0.9999 right), and ours plays the left as the right (SuiteLeftRight), "
     "as the description asks"},
    {"PTSwapNoLoop.mod", true},
    {"PatLoop-Break.mod", true},
    {"PatternDelaysRetrig.mod", true},
    {"PatternJump.mod", true},
    {"PortaSmpChange.mod", true},
    {"PortaSwapPT.mod", true},
    {"PortaTarget.mod", true},
    {"TempoChange.mod", true},
    {"VibratoReset.mod", true},
    {"ptoffset.mod", true},
};

class SuiteAgainstNewestLibopenmpt : public testing::TestWithParam<SuiteCase> {};

TEST_P(SuiteAgainstNewestLibopenmpt, EachSideSoundsLikeItsRendering) {
  const SuiteCase& c = GetParam();
  const std::filesystem::path path = kSuiteDir / c.file;
  // The suite lies outside the source tree, so a checkout without it skips these cases and does
  // not fail them.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the MOD test suite is not at " << kSuiteDir;
  const std::string stem = std::filesystem::path(c.file).stem().string();
  const oracle::Fingerprint theirs = LoadFingerprint(kReferenceDir / "suite" / (stem + ".txt"));
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  std::string why;
  const auto module = target::sound::Module::Parse(bytes, &why);
  ASSERT_TRUE(module) << why;
  // The song's first run, panned hard as the rendering was (channels 1 and 4 left, 2 and 3
  // right), each channel with libopenmpt's easing at its stops (see WithStopEasing).
  const oracle::OurChannels channels = oracle::RenderOurChannels(*module, kRate, 600);
  // One verdict for the whole file: a single side below either threshold makes it "differs", and
  // the printed figures tell which.
  bool agrees = true;
  std::string figures;
  for (int side = 0; side < 2; ++side) {
    const oracle::FingerprintStream* stream = theirs.stream(side == 0 ? "left" : "right");
    ASSERT_NE(stream, nullptr);
    // Sized from the first channel, and the sum below writes as far as each eased channel reaches,
    // so this relies on none of them being longer than that.
    std::vector<double> ours(channels.samples[0].size(), 0.0);
    // Indices from 0, so {0, 3} are channels 1 and 4. Both are summed at full level with nothing
    // from the other pair, which is what hard panning leaves on a side.
    for (const int ch : side == 0 ? std::array{0, 3} : std::array{1, 2}) {
      const auto k = static_cast<std::size_t>(ch);
      const std::vector<double> eased = oracle::WithStopEasing(channels.samples[k], channels.stops[k]);
      for (std::size_t i = 0; i < eased.size(); ++i) ours[i] += eased[i];
    }
    const oracle::FingerprintAgreement a = oracle::CompareWithFingerprint(ours, *stream, kRate);
    agrees = agrees && a.envelope >= kEnvelopeAgrees && a.pitch.fraction() >= kPitchAgrees;
    char line[96];
    std::snprintf(line, sizeof line, "  %s envelope %.4f pitch %.3f", side == 0 ? "left" : "right", a.envelope,
                  a.pitch.fraction());
    figures += line;
  }
  // Printed before the verdict is checked, so the figures appear for a passing case as well.
  std::printf("%-26s%s  %s\n", c.file, figures.c_str(), agrees ? "agrees" : "differs");
  if (c.agrees) {
    EXPECT_TRUE(agrees) << c.file << " no longer agrees with the newest libopenmpt";
  } else {
    EXPECT_FALSE(agrees) << c.file << " agrees with the newest libopenmpt now: flip its entry (it said: " << c.reason
                         << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(OpenMptSuite, SuiteAgainstNewestLibopenmpt, testing::ValuesIn(kSuiteCases),
                         [](const testing::TestParamInfo<SuiteCase>& info) {
                           std::string name = std::filesystem::path(info.param.file).stem().string();
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "NoteDelay-NextRow" becomes "NoteDelayNextRow". Two files
                           // that differ only in hyphens would collide.
                           std::erase(name, '-');
                           return name;
                         });

// The real modules, from modules.txt beside the fingerprints.
struct RealModule {
  std::string package;
  std::string path;
  // The least envelope agreement that each channel must reach. It is kept per module, as the level
  // reached differs from one to another; pitch has no floor.
  double floor = 0;
  // Names both the fingerprint file and the test case, so package and file stem together must be
  // unique in the list. The directory and the extension play no part.
  std::string name() const {
    return package + "--" + std::filesystem::path(path).stem().string();
  }
};

std::vector<RealModule> RealModules() {
  std::vector<RealModule> out;
  std::ifstream list(kReferenceDir / "modules.txt");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    RealModule m;
    // All three fields must parse or the line is passed over without a message. The fields are
    // split at blanks, so a path cannot contain one, and text after the floor is ignored.
    if (fields >> m.package >> m.path >> m.floor) out.push_back(m);
  }
  return out;
}

struct Compared {
  double mean, lowest;
};
// The figures that the parameterised tests leave for RealModulesSummary. As a local static it is
// built at the first call, so it does not depend on the order in which globals are initialised.
std::vector<Compared>& ComparedModules() {
  static std::vector<Compared> compared;
  return compared;
}

// GoogleTest calls TearDown once the tests of this process have run, when the list has all it will
// get. With fewer than two modules, as under a narrow filter, a mean would only repeat the line
// already printed.
class RealModulesSummary : public testing::Environment {
 public:
  void TearDown() override {
    const auto& all = ComparedModules();
    if (all.size() < 2) return;
    double sum = 0, worst = 1;
    for (const Compared& c : all) {
      sum += c.mean;
      worst = std::min(worst, c.mean);
    }
    std::printf("real modules against the newest libopenmpt: %zu modules, mean envelope agreement %.4f, worst %.4f\n",
                all.size(), sum / static_cast<double>(all.size()), worst);
  }
};
// Registered while globals are initialised, which is before the tests start. GoogleTest takes
// ownership of the object and deletes it, so nothing here may.
const testing::Environment* const kSummary = testing::AddGlobalTestEnvironment(new RealModulesSummary);

class RealModulesAgainstNewestLibopenmpt : public testing::TestWithParam<RealModule> {};

TEST_P(RealModulesAgainstNewestLibopenmpt, EveryChannelAgreesWithItsRendering) {
  const RealModule& m = GetParam();
  if (!std::filesystem::exists(m.path)) GTEST_SKIP() << m.path << " is missing (Debian's " << m.package << ")";
  const oracle::Fingerprint theirs = LoadFingerprint(kReferenceDir / "real" / (m.name() + ".txt"));
  const std::vector<std::uint8_t> bytes = ReadBytes(m.path);
  std::string why;
  const auto module = target::sound::Module::Parse(bytes, &why);
  ASSERT_TRUE(module) << "our loader refuses what libopenmpt plays: " << why;
  // Channels are looked up by name below, so an extra kept stream would go unnoticed without this.
  // It also ends the test when the fingerprint could not be loaded.
  ASSERT_EQ(static_cast<std::size_t>(module->channelCount()), theirs.streams.size());
  const oracle::OurChannels ours = oracle::RenderOurChannels(*module, kRate, 30);
  double sum = 0, lowest = 1;
  std::string figures;
  for (int c = 0; c < module->channelCount(); ++c) {
    const auto k = static_cast<std::size_t>(c);
    // The kept streams count channels from 1, our arrays from 0.
    const oracle::FingerprintStream* stream = theirs.stream("channel " + std::to_string(c + 1));
    ASSERT_NE(stream, nullptr);
    const std::vector<double> eased = oracle::WithStopEasing(ours.samples[k], ours.stops[k]);
    const oracle::FingerprintAgreement a = oracle::CompareWithFingerprint(eased, *stream, kRate);
    sum += a.envelope;
    lowest = std::min(lowest, a.envelope);
    char line[64];
    std::snprintf(line, sizeof line, " ch%d %.4f/%.3f", c + 1, a.envelope, a.pitch.fraction());
    figures += line;
  }
  const double mean = sum / module->channelCount();
  // Stored before the floor is checked, so a module that falls short still counts in the summary;
  // one that was skipped or stopped at an ASSERT does not.
  ComparedModules().push_back({mean, lowest});
  std::printf("%-44s mean %.4f lowest %.4f |%s\n", m.name().c_str(), mean, lowest, figures.c_str());
  // Judged by the weakest channel, since a mean over many channels could hide one that plays
  // wrongly.
  EXPECT_GE(lowest, m.floor);
}

INSTANTIATE_TEST_SUITE_P(Debian, RealModulesAgainstNewestLibopenmpt, testing::ValuesIn(RealModules()),
                         [](const testing::TestParamInfo<RealModule>& info) {
                           std::string name = info.param.name();
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
