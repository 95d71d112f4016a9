// The devices' rates, channels and formats, and the clamp of the typed mixing rate.
#include "target/audio/device_profile.h"

#include <gtest/gtest.h>

namespace {

using target::audio::ProfileFor;
using target::audio::SampleFormat;

// Pins what ProfileFor makes of a device code, a typed rate and two flags. The rate tests cover
// three rules: a clamp to 4,000..48,000 Hz, the Sound Blaster's whole-number divisor, and a fixed
// 7,000 Hz for codes 11 to 13. The character tests then check channels, format, low-pass and
// interpolation, first device by device and then with the third argument set, which gives each
// device tried the same profile. A result may be empty, so it is asserted before its fields are
// read.
TEST(DeviceRates, TypedRateIsClampedIntoTheMixersRange) {
  const struct {
    std::uint16_t typed;
    int expected;
  } cases[] = {{0, 4'000}, {3'999, 4'000}, {4'000, 4'000}, {22'050, 22'050},
               {48'000, 48'000}, {48'001, 48'000}, {65'535, 48'000}};
  for (const auto& c : cases) {
    EXPECT_EQ(target::audio::ClampMixingRate(c.typed), c.expected) << c.typed;
    const auto lpt = ProfileFor(target::audio::kDacLpt1, c.typed, false, false);
    ASSERT_TRUE(lpt);
    EXPECT_EQ(lpt->rateHz, c.expected) << c.typed;
  }
}

TEST(DeviceRates, SoundBlasterPlaysAtTheRateItsTimeConstantGives) {
  // 1,000,000 / (256 - TC) with TC = 256 - 1,000,000 div rate, never above 44,100 Hz.
  const struct {
    // Typing 22,050 gives 1,000,000 div 22,050 = 45, and 1,000,000 / 45 plays at 22,222 Hz. For
    // 44,100 the divisor would be 22, or 45,454 Hz, which is over the limit, so 23 is the smallest
    // divisor left and 43,478 Hz the top rate. A typed 0 is first clamped to 4,000.
    std::uint16_t typed;
    int expected;
  } cases[] = {{22'050, 22'222}, {11'025, 11'111}, {8'000, 8'000},  {6'000, 6'024},
               {0, 4'000},       {44'100, 43'478}, {48'000, 43'478}, {65'535, 43'478},
               {40'000, 40'000}, {43'478, 43'478}, {30'000, 30'303}};
  for (const auto& c : cases) {
    EXPECT_EQ(target::audio::SoundBlasterRate(c.typed), c.expected) << c.typed;
    const auto sb = ProfileFor(target::audio::kSoundBlaster, c.typed, false, false);
    ASSERT_TRUE(sb);
    EXPECT_EQ(sb->rateHz, c.expected) << c.typed;
    EXPECT_LE(sb->rateHz, target::audio::kSoundBlasterMaxRateHz);
  }
}

TEST(DeviceRates, SoundSourcePlaysAtSevenKilohertzWhateverWasTyped) {
  for (std::uint16_t device = 11; device <= 13; ++device)
    for (const std::uint16_t typed : {0, 7'000, 22'050, 48'000, 65'535}) {
      const auto dss = ProfileFor(device, typed, false, false);
      ASSERT_TRUE(dss);
      EXPECT_EQ(dss->rateHz, 7'000) << device << " " << typed;
    }
}

TEST(DeviceCharacter, EachMenuDeviceHasItsChannelsAndFormat) {
  const struct {
    std::uint16_t device;
    bool stereo;
    SampleFormat format;
    bool lowPass;
  } cases[] = {
      {0, false, SampleFormat::kSpeaker6Bit, true},    {1, false, SampleFormat::kUnsigned8Bit, false},
      {2, false, SampleFormat::kUnsigned8Bit, false},  {3, false, SampleFormat::kUnsigned8Bit, false},
      {4, true, SampleFormat::kUnsigned8Bit, false},   {5, false, SampleFormat::kUnsigned8Bit, false},
      {7, false, SampleFormat::kUnsigned8Bit, false},  {10, true, SampleFormat::kUnsigned8Bit, false},
      {11, false, SampleFormat::kUnsigned8Bit, false}, {12, false, SampleFormat::kUnsigned8Bit, false},
      {13, false, SampleFormat::kUnsigned8Bit, false},
  };
  for (const auto& c : cases) {
    // The last argument alone asks for interpolation here, so it must come back set for each
    // device without changing the other fields.
    const auto p = ProfileFor(c.device, 22'050, false, true);
    ASSERT_TRUE(p) << c.device;
    EXPECT_EQ(p->stereo, c.stereo) << c.device;
    EXPECT_EQ(p->format, c.format) << c.device;
    EXPECT_EQ(p->speakerLowPass, c.lowPass) << c.device;
    EXPECT_TRUE(p->linearInterpolation) << c.device;
  }
}

TEST(DeviceCharacter, CleanAudioIsSixteenBitStereoAtTheHostRateInterpolated) {
  for (const std::uint16_t device : {0, 1, 4, 5, 7, 10, 11}) {
    const auto p = ProfileFor(device, 8'000, true, false);
    ASSERT_TRUE(p) << device;
    // The typed 8,000 is ignored, and interpolation is on although the last argument is false.
    EXPECT_EQ(p->rateHz, 48'000) << device;
    EXPECT_TRUE(p->stereo) << device;
    EXPECT_EQ(p->format, SampleFormat::kSigned16Bit) << device;
    EXPECT_TRUE(p->linearInterpolation) << device;
    EXPECT_FALSE(p->speakerLowPass) << device;
  }
}

TEST(DeviceCharacter, CodesOfRowsNeverShownNameNoDevice) {
  // Code 255 does have a menu row, Silence, but nothing to play through, so like the unassigned
  // codes it yields an empty profile.
  for (const std::uint16_t device : {6, 8, 9, 14, 15, 255, 65'535})
    EXPECT_FALSE(ProfileFor(device, 22'050, false, false)) << device;
}

}  // namespace
