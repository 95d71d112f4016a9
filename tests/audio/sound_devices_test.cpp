// The one table of sound devices: keys and codes name one device each, and a row's port reaches
// its menu line.
#include "target/audio/sound_devices.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using target::audio::ProbedHardware;

// Checks the sound device table from three sides: its keys and codes are unique and lead back to
// their rows, a row's text takes in the port found, and a row is offered only if its hardware is
// there. Both later tests reach their rows through FindSoundDevice, whose lookup the first one
// establishes.
TEST(SoundDevices, EachKeyAndEachCodeNamesOneDeviceInMenuOrder) {
  std::set<char> keys;
  std::set<std::uint16_t> codes;
  char previous = 0;
  for (const auto& device : target::audio::SoundDevices()) {
    EXPECT_TRUE(keys.insert(device.key).second) << device.key;
    EXPECT_TRUE(codes.insert(device.code).second) << device.code;
    EXPECT_GT(device.key, previous) << "the menu lists its keys in alphabetical order";
    previous = device.key;
    // Compares addresses, so the lookup must return the table's own row and not a copy.
    EXPECT_EQ(target::audio::FindSoundDevice(device.code), &device) << device.code;
  }
  EXPECT_EQ(target::audio::FindSoundDevice(6), nullptr);
}

TEST(SoundDevices, MenuLineCarriesThePortThatWasFound) {
  const ProbedHardware found{3, 0x240, 2};
  const struct {
    std::uint16_t code;
    // Each line is 21 characters wide, padded with spaces, and the port 0x240 appears as bare hex
    // digits.
    const char* line;
  } cases[] = {{0, "PC Speaker           "}, {3, "D/A converter on LPT3"}, {7, "Sound Blaster   (240)"},
               {10, "\"Stereo-on-1\"  (LPT2)"}, {12, "Disney Snd Src (LPT2)"}, {255, "Silence!             "}};
  for (const auto& c : cases) {
    const auto* device = target::audio::FindSoundDevice(c.code);
    ASSERT_NE(device, nullptr) << c.code;
    EXPECT_EQ(target::audio::MenuLine(*device, found), c.line);
  }
}

TEST(SoundDevices, ARowIsOfferedOnlyWhenTheProbeFindsItsHardware) {
  const struct {
    std::uint16_t code;
    // The first field counts printer ports: code 4 needs two and code 13 three. Code 7 depends on
    // the second field and code 10 on the third, however many printer ports there are.
    ProbedHardware found;
    bool offered;
  } cases[] = {{0, {0, {}, {}}, true},      {255, {0, {}, {}}, true},   {2, {1, {}, {}}, false},
               {2, {2, {}, {}}, true},      {4, {1, {}, {}}, false},    {4, {2, {}, {}}, true},
               {7, {3, {}, {}}, false},     {7, {0, 0x210, {}}, true},  {10, {3, 0x220, {}}, false},
               {10, {0, {}, 3}, true},      {13, {2, {}, {}}, false},   {11, {1, {}, {}}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(target::audio::Offered(*target::audio::FindSoundDevice(c.code), c.found), c.offered) << c.code;
}

}  // namespace
