// What the devices' DACs keep of a 16-bit signal: checked for every 16-bit value.
#include "target/audio/sample_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

using target::audio::SampleFormat;
using target::audio::ThroughDevice;

TEST(SampleFormats, EachDacKeepsItsLevelsAndLosesOnlyResolution) {
  const struct {
    SampleFormat format;
    int step;        // the size of one DAC level in 16-bit units
    std::size_t levels;
  } cases[] = {{SampleFormat::kSpeaker6Bit, 1024, 64},
               {SampleFormat::kUnsigned8Bit, 256, 256},
               {SampleFormat::kSigned16Bit, 1, 65536}};
  for (const auto& c : cases) {
    std::set<int> seen;
    int previous = -40000;
    for (int v = -32768; v <= 32767; ++v) {
      const int out = ThroughDevice(c.format, static_cast<std::int16_t>(v));
      ASSERT_LT(std::abs(out - v), c.step) << v;
      ASSERT_EQ((out + 32768) % c.step, 0) << v;
      ASSERT_GE(out, previous) << v;  // monotonic: no level wraps around
      previous = out;
      seen.insert(out);
    }
    EXPECT_EQ(seen.size(), c.levels);
  }
}

TEST(SampleFormats, ABlockThroughTheDeviceIsEachSampleThroughIt) {
  // Every 16-bit value, in a block whose length is no multiple of the eight done at a time.
  std::vector<std::int16_t> all;
  for (int v = -32768; v <= 32767; ++v) all.push_back(static_cast<std::int16_t>(v));
  all.push_back(5);
  for (SampleFormat format : {SampleFormat::kSpeaker6Bit, SampleFormat::kUnsigned8Bit, SampleFormat::kSigned16Bit}) {
    std::vector<std::int16_t> block = all;
    ThroughDevice(format, block.data(), block.size());
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(block[i], ThroughDevice(format, all[i])) << all[i];
  }
}

TEST(SampleFormats, SilenceIsTheMiddleLevel) {
  EXPECT_EQ(target::audio::ToUnsigned8(0), 128);
  EXPECT_EQ(target::audio::FromUnsigned8(128), 0);
  EXPECT_EQ(target::audio::ToSpeakerLevel(0), 32);
  EXPECT_EQ(target::audio::FromSpeakerLevel(32), 0);
  EXPECT_EQ(target::audio::ToUnsigned8(-32768), 0);
  EXPECT_EQ(target::audio::ToUnsigned8(32767), 255);
  EXPECT_EQ(target::audio::ToSpeakerLevel(32767), 63);
}

}  // namespace
