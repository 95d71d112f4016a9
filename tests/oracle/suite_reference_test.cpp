// The public MOD player suite (../shared/mods/openmpt-tests) played by ours and by libopenmpt:
// each side of our stereo rendering against the same side of libopenmpt's, not only our two
// sides with each other. The expectations, with the reasons where a file does not agree yet,
// are sound_test::kReferenceCases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oracle/channel_compare.h"
#include "oracle/openmpt_render.h"
#include "oracle/our_channels.h"
#include "sound/envelope.h"
#include "sound/suite_cases.h"

namespace {

constexpr int kRate = 44100;
const std::filesystem::path kSuiteDir = XMAS93_SOURCE_DIR "/../shared/mods/openmpt-tests";

struct SideAgreement {
  double envelope;
  double pitch;
};

class SuiteAgainstLibopenmpt : public testing::TestWithParam<sound_test::ReferenceCase> {};

TEST_P(SuiteAgainstLibopenmpt, EachSideSoundsLikeLibopenmpts) {
  const sound_test::ReferenceCase& c = GetParam();
  std::ifstream file(kSuiteDir / c.file, std::ios::binary);
  if (!file) GTEST_SKIP() << "the MOD test suite is not at " << kSuiteDir;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string why;
  const auto module = target::sound::Module::Parse(bytes, &why);
  ASSERT_TRUE(module) << why;
  // The song's first run on both: ours until the order list ends or the song comes round,
  // libopenmpt until its own idea of the end.
  const oracle::OurChannels channels = oracle::RenderOurChannels(*module, kRate, 600);
  oracle::ReferenceSettings reference;
  reference.rate = kRate;
  const std::vector<float> theirs = oracle::RenderReference(bytes, reference);
  ASSERT_FALSE(theirs.empty()) << "libopenmpt refuses it";
  const std::size_t ourFrames = channels.samples[0].size(), theirFrames = theirs.size() / 2;
  SideAgreement sides[2];
  bool agrees = true;
  for (int side = 0; side < 2; ++side) {
    // Ours panned hard as libopenmpt's is (channels 1 and 4 left, 2 and 3 right), each channel
    // with libopenmpt's easing at its stops (see WithStopEasing), so the anti-click does not
    // pass for a note.
    std::vector<double> a(std::max(ourFrames, theirFrames), 0.0);
    for (const int c : side == 0 ? std::array{0, 3} : std::array{1, 2}) {
      const std::vector<double> eased = oracle::WithStopEasing(channels.samples[static_cast<std::size_t>(c)],
                                                               channels.stops[static_cast<std::size_t>(c)]);
      for (std::size_t i = 0; i < eased.size(); ++i) a[i] += eased[i];
    }
    std::vector<double> b = sound_test::Channel(std::span<const float>(theirs), 2, side);
    b.resize(a.size(), 0.0);
    const sound_test::DriftComparison d = sound_test::CompareDriftAligned(a, b, kRate);
    sides[side] = {d.envelope, d.pitch.fraction()};
    if (std::getenv("XMAS93_ORACLE_DETAIL") != nullptr)
      std::printf("%s side, ours | libopenmpt's:\n%s", side == 0 ? "left" : "right",
                  oracle::DisagreeingWindows(a, sound_test::Realigned(b, d.alignment, a.size()), kRate).c_str());
    agrees = agrees && d.envelope >= 0.99 && d.pitch.fraction() >= 0.95;
  }
  std::printf("%-26s left envelope %.4f pitch %.3f  right envelope %.4f pitch %.3f  %s (%.2f s | %.2f s)\n", c.file,
              sides[0].envelope, sides[0].pitch, sides[1].envelope, sides[1].pitch, agrees ? "agrees" : "differs",
              static_cast<double>(ourFrames) / kRate, static_cast<double>(theirFrames) / kRate);
  if (c.agrees) {
    EXPECT_TRUE(agrees) << c.file << " no longer agrees with libopenmpt";
  } else {
    EXPECT_FALSE(agrees) << c.file
                         << " agrees with libopenmpt now: flip its entry in kReferenceCases (it said: " << c.reason
                         << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(OpenMptSuite, SuiteAgainstLibopenmpt, testing::ValuesIn(sound_test::kReferenceCases),
                         [](const testing::TestParamInfo<sound_test::ReferenceCase>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
