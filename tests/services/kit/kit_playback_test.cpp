// What plays: channel levels, the options MusicStart passes on, and the devices' character.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "services/kit/stream_capture.h"
#include "sound/module_writer.h"
#include "support/test_machine.h"

namespace {

using kit_testing::kLeft;
using kit_testing::kRight;
using kit_testing::Rms;
using kit_testing::StartModule;
using kit_testing::StreamCapture;
using sound_test::kPeriodC2;
using sound_test::ModuleWriter;
using testing_support::TestMachine;

// Builds small modules in memory, starts them on a chosen device, and measures the captured stereo
// stream instead of comparing it with stored audio. Each test makes the machine, attaches a
// StreamCapture before the music starts, calls Play to let emulated time pass, and then takes the
// RMS or zero crossings of a time window. Samples are interleaved, left at 2 * i and right at 2 *
// i + 1. Windows leave a margin around starts and changes. The constants here are the device
// numbers given to Start.
constexpr std::uint16_t kLpt1 = 1, kStereoDac = 4, kMonoDac = 5, kSoundBlaster = 7,
                        kStereoOn1 = 10, kSoundSource = 11, kPcSpeaker = 0;

// With this setting the LPT1 device plays in stereo, at 48,000 Hz and with more than 256 levels,
// so level ratios are not blurred by 8-bit rounding.
target::MachineConfig Clean() {
  target::MachineConfig c;
  c.cleanAudio = true;
  return c;
}

// One looped tone on `channel` (0-based) from row 0, in a module of `channels`.
std::vector<std::uint8_t> ToneOnChannel(int channel, std::uint8_t sampleVolume = 64, int channels = 4) {
  ModuleWriter mod;
  mod.SetChannelCount(channels);
  sound_test::TestSample tone = sound_test::LoopedSquare(16, 100, 4);
  tone.volume = sampleVolume;
  const int n = mod.AddSample(tone);
  // The note is set on row 0 alone. Since the sample loops, it keeps sounding through the short
  // captures without being struck again.
  mod.Set(0, 0, channel, {kPeriodC2, static_cast<std::uint8_t>(n), 0, 0});
  // The tag tells a player how many channels each row holds: "M.K." for four, otherwise for
  // example "8CHN". It has to agree with SetChannelCount, or the pattern data would be read
  // wrongly.
  return mod.Bytes(channels == 4 ? "M.K." : std::to_string(channels) + "CHN");
}

TEST(ChannelLevels, ScaleTheOutputByLevelOver256) {
  double full = 0;
  // 255 must stay first, because its RMS is the reference that the later levels are divided by.
  for (const int level : {255, 192, 128, 64, 16, 0}) {
    TestMachine t(Clean());
    StreamCapture capture(t.machine());
    ASSERT_EQ(StartModule(t, ToneOnChannel(0), kLpt1, 22'050, static_cast<std::uint8_t>(level)), 0);
    capture.Play(1.0);
    const double rms = Rms(capture.samples, kLeft, 0.2, 1.0);
    if (level == 255) {
      full = rms;
      ASSERT_GT(full, 1000);
      continue;
    }
    // Both levels are scaled by 1/256, which cancels in the ratio: 64 against 255 gives 64 / 255,
    // about 0.25.
    EXPECT_NEAR(rms / full, level / 255.0, 0.02) << level;
    if (level == 0) {
      EXPECT_EQ(rms, 0) << "level 0 is silence";
    }
  }
}

TEST(ChannelLevels, ChannelsStartSilentWhenNoLevelWasSet) {
  TestMachine t(Clean());
  StreamCapture capture(t.machine());
  t.dir().Write("DATA3", ToneOnChannel(0));
  // Start is called directly because StartModule takes a level for the channels, and this test
  // needs them untouched.
  ASSERT_EQ(t.machine().kit().Start(kLpt1, 22'050, 0, 4, "DATA3"), 0);
  capture.Play(0.5);
  EXPECT_EQ(Rms(capture.samples, kLeft, 0, 0.5), 0);
  // The note struck at row 0 has been running unheard. At the usual 6 ticks of 20 ms a row, the
  // pattern lasts 7.68 s, so the sound after this call comes from the raised level, not from a new
  // note.
  t.machine().kit().Volume(255, 255, 255, 255);
  capture.Play(0.5);
  EXPECT_GT(Rms(capture.samples, kLeft, 0.6, 1.0), 1000);
}

TEST(ChannelLevels, ChangeTakesEffectFromTheNextBlockAndOnlyOnItsChannel) {
  TestMachine t(Clean());
  StreamCapture capture(t.machine());
  ModuleWriter mod;
  const int n = mod.AddSample(sound_test::LoopedSquare(16, 100, 4));
  mod.Set(0, 0, 0, {kPeriodC2, static_cast<std::uint8_t>(n), 0, 0});  // left
  mod.Set(0, 0, 1, {kPeriodC2, static_cast<std::uint8_t>(n), 0, 0});  // right
  ASSERT_EQ(StartModule(t, mod.Bytes(), kStereoDac, 22'050), 0);
  capture.Play(0.5);
  t.machine().kit().Volume(255, 64, 255, 255);
  capture.Play(0.5);
  // The second window opens 20 ms after the change at 0.5 s, which leaves out a block that may
  // already have been mixed at the old level.
  const double leftBefore = Rms(capture.samples, kLeft, 0.2, 0.5), leftAfter = Rms(capture.samples, kLeft, 0.52, 1.0);
  const double rightBefore = Rms(capture.samples, kRight, 0.2, 0.5), rightAfter = Rms(capture.samples, kRight, 0.52, 1.0);
  EXPECT_NEAR(leftAfter / leftBefore, 1.0, 0.02);
  EXPECT_NEAR(rightAfter / rightBefore, 64 / 255.0, 0.02);
}

// The show sets four levels: in a module of more channels, channel 6 (the second of its group
// of four) follows the second level.
TEST(ChannelLevels, EachGroupOfFourChannelsFollowsTheFourLevels) {
  TestMachine t(Clean());
  StreamCapture capture(t.machine());
  // Index 5 is channel 6: 5 % 4 = 1 picks the second level, and the L R R L pattern puts it on the
  // right, the side measured below.
  ASSERT_EQ(StartModule(t, ToneOnChannel(5, 64, 8), kLpt1, 22'050), 0);
  capture.Play(0.5);
  t.machine().kit().Volume(255, 64, 255, 255);
  capture.Play(0.5);
  const double before = Rms(capture.samples, kRight, 0.2, 0.5), after = Rms(capture.samples, kRight, 0.52, 1.0);
  ASSERT_GT(before, 1000);
  EXPECT_NEAR(after / before, 64 / 255.0, 0.02);
}

// And so on for modules of more channels: L R R L for each group of four.
TEST(StereoDevices, PanChannelsOneAndFourLeftTwoAndThreeRight) {
  const struct {
    std::uint16_t device;
    bool clean;
    int channels;
  } devices[] = {{kStereoDac, false, 4}, {kStereoOn1, false, 4}, {kLpt1, true, 4}, {kStereoDac, false, 8},
                 {kLpt1, true, 6}};
  // Indexed by the 0-based channel; the six-channel case uses the first six letters.
  const std::string sides = "LRRLLRRL";
  for (const auto& d : devices) {
    for (int channel = 0; channel < d.channels; ++channel) {
      SCOPED_TRACE(testing::Message() << d.channels << " channels");
      target::MachineConfig config;
      config.cleanAudio = d.clean;
      TestMachine t(config);
      StreamCapture capture(t.machine());
      ASSERT_EQ(StartModule(t, ToneOnChannel(channel, 64, d.channels), d.device, 22'050), 0);
      capture.Play(0.6);
      const bool left = sides[static_cast<std::size_t>(channel)] == 'L';
      const double heard = Rms(capture.samples, left ? kLeft : kRight, 0.1, 0.6);
      const double other = Rms(capture.samples, left ? kRight : kLeft, 0.1, 0.6);
      EXPECT_GT(heard, 1000) << d.device << " channel " << channel + 1;
      // Exactly zero, not merely quiet: nothing of a channel may leak to the opposite side.
      EXPECT_EQ(other, 0) << d.device << " channel " << channel + 1;
    }
  }
}

TEST(MonoDevices, GiveBothSidesTheSameSumOfAllChannels) {
  for (const std::uint16_t device : {kPcSpeaker, kLpt1, std::uint16_t{2}, std::uint16_t{3}, kMonoDac,
                                     kSoundBlaster, kSoundSource}) {
    // Channels are played one at a time, since a device that dropped one stereo side would still
    // sound with all four together.
    for (int channel = 0; channel < 4; ++channel) {
      target::MachineConfig config;
      // Three ports, so that devices 2 and 3 have theirs.
      config.parallelPorts = 3;
      TestMachine t(config);
      StreamCapture capture(t.machine());
      ASSERT_EQ(StartModule(t, ToneOnChannel(channel), device, 22'050), 0);
      capture.Play(0.6);
      EXPECT_GT(Rms(capture.samples, kLeft, 0.1, 0.6), 500) << device << " channel " << channel + 1;
      // Equal RMS values could hide a difference between the sides, so each frame is compared.
      for (std::size_t i = 0; i < capture.frames(); ++i)
        ASSERT_EQ(capture.samples[2 * i], capture.samples[2 * i + 1]) << device << " frame " << i;
    }
  }
}

TEST(DeviceCharacter, EightBitDacsKeepOnly256LevelsAndCleanKeepsSixteenBits) {
  // At a typed 48,000 Hz the device rate is the host rate, so the DAC's levels reach the
  // host stream untouched. A quiet sample volume makes the loss of resolution show.
  const struct {
    std::uint16_t device;
    bool clean;
    bool only256Levels;
  } cases[] = {{kLpt1, false, true}, {kStereoDac, false, true}, {kMonoDac, false, true},
               {kStereoOn1, false, true}, {kLpt1, true, false}};
  for (const auto& c : cases) {
    target::MachineConfig config;
    config.cleanAudio = c.clean;
    TestMachine t(config);
    StreamCapture capture(t.machine());
    ASSERT_EQ(StartModule(t, ToneOnChannel(0, 37), c.device, 48'000, 201), 0);
    capture.Play(0.5);
    ASSERT_GT(Rms(capture.samples, kLeft, 0.1, 0.5), 200) << c.device;
    bool offGrid = false;
    // Adding 32,768 makes the sample unsigned; an 8-bit level then has a zero low byte. 512 gives
    // 33,280, a multiple of 256, while 700 gives 33,468 with remainder 188 and is off the grid. A
    // single such sample is enough to show finer resolution.
    for (const std::int16_t s : capture.samples) offGrid |= (s + 32768) % 256 != 0;
    EXPECT_EQ(offGrid, !c.only256Levels) << c.device << (c.clean ? " clean" : "");
  }
}

// The RMS of the first difference over the RMS: higher for a brighter sound.
double Brightness(const std::vector<std::int16_t>& s, double from, double to) {
  // Holds stereo frames like the input, with zeros on the right, so that Rms can read its left
  // side. `from` must lie at least one frame after the start, because each step looks back one
  // frame.
  std::vector<std::int16_t> diff;
  for (std::size_t i = kit_testing::FrameAt(from); i < kit_testing::FrameAt(to); ++i) {
    // Two 16-bit samples can differ by 65,535, so the difference is halved to fit. This halves
    // each brightness alike and leaves comparisons between them unchanged.
    diff.push_back(static_cast<std::int16_t>((s[2 * i] - s[2 * i - 2]) / 2));
    diff.push_back(0);
  }
  return Rms(diff, kLeft, 0, to - from) / Rms(s, kLeft, from, to);
}

TEST(DeviceCharacter, PcSpeakerSoundsDullerThanTheParallelPortDac) {
  double brightness[2] = {0, 0};
  const std::uint16_t devices[2] = {kPcSpeaker, kLpt1};
  for (int d = 0; d < 2; ++d) {
    TestMachine t;
    StreamCapture capture(t.machine());
    ASSERT_EQ(StartModule(t, ToneOnChannel(0), devices[d], 22'050), 0);
    capture.Play(0.6);
    brightness[d] = Brightness(capture.samples, 0.1, 0.6);
  }
  // Comparing brightness rather than loudness keeps a plain difference in volume between the two
  // devices from deciding the result.
  EXPECT_LT(brightness[0], 0.6 * brightness[1]);
}

TEST(DeviceRates, TheSoundBlasterAndTheSoundSourcePlayInTuneAtTheirOwnRates) {
  // The kit mixes at the rate the device really plays at; a mix at the typed rate would put
  // the note 0.8 % (SB) or a factor of three (Sound Source) out of tune.
  const struct {
    std::uint16_t device;
    std::uint16_t typed;
    int rate;
    bool clean;
  } cases[] = {{kLpt1, 22'050, 48'000, true}, {kSoundBlaster, 22'050, 22'222, false},
               {kSoundBlaster, 11'025, 11'111, false}, {kSoundSource, 22'050, 7'000, false},
               {kSoundSource, 4'000, 7'000, false}};
  // Filled by the first case, the clean LPT1 output, which must therefore stay at the top of the
  // table.
  int reference = 0;
  for (const auto& c : cases) {
    target::MachineConfig config;
    config.cleanAudio = c.clean;
    TestMachine t(config);
    StreamCapture capture(t.machine());
    ASSERT_EQ(StartModule(t, ToneOnChannel(0), c.device, c.typed), 0);
    // 22,222 and 11,111 are 1,000,000 / 45 and 1,000,000 / 90, whole-microsecond sample periods
    // near the typed rates. The Sound Source gives 7,000 whether the typed rate is above or below
    // it.
    EXPECT_EQ(t.machine().kit().deviceRateHz(), c.rate) << c.device << " " << c.typed;
    capture.Play(2.2);
    const int crossings = kit_testing::ZeroCrossings(capture.samples, kLeft, 0.2, 2.2);
    if (reference == 0) {
      reference = crossings;
      // 3,546,895 / 428 / 32 = 259 Hz: two crossings a period over two seconds.
      EXPECT_NEAR(reference, 2 * 2 * 259, 4);
      continue;
    }
    // Over two seconds the reference is about 1,036 crossings. An error of 0.8 % would shift that
    // by 8, well outside the 3 allowed here.
    EXPECT_NEAR(crossings, reference, 3) << c.device << " " << c.typed;
  }
}

TEST(StartOptions, SkipVolumeSlidesIgnoresVolumeSlideOnly) {
  // Row 0: the note with a slide down of 15 a tick, repeated on every row: silent within a row.
  ModuleWriter mod;
  const int n = mod.AddSample(sound_test::LoopedSquare(16, 100, 4));
  // Effect A with 0F lowers the volume by 15 on each tick after a row's first. Even from the full
  // 64, the usual five such ticks go 49, 34, 19, 4, 0, so the note has died long before the window
  // at 0.5 s.
  mod.Set(0, 0, 0, {kPeriodC2, static_cast<std::uint8_t>(n), 0xA, 0x0F});
  for (int row = 1; row < target::sound::kRowsPerPattern; ++row) mod.Set(0, row, 0, {0, 0, 0xA, 0x0F});
  const std::vector<std::uint8_t> module = mod.Bytes();
  const struct {
    std::uint16_t skip;
    bool loud;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    TestMachine t(Clean());
    StreamCapture capture(t.machine());
    ASSERT_EQ(StartModule(t, module, kLpt1, 22'050, 255, c.skip), 0);
    capture.Play(1.0);
    const double late = Rms(capture.samples, kLeft, 0.5, 1.0);
    if (c.loud) {
      EXPECT_GT(late, 1000) << c.skip;
    } else {
      EXPECT_EQ(late, 0) << c.skip;
    }
  }
}

TEST(StartOptions, SongEndModeFourRestartsAtTheFirstOrderNotTheRestartByte) {
  // Order 0 sounds for 64 rows at speed 1 (about 1.28 s), order 1 is silent, the restart byte
  // names order 1: only a restart at order 0 sounds again after the song's end.
  ModuleWriter mod;
  const int n = mod.AddSample(sound_test::LoopedSquare(16, 100, 4));
  mod.Set(0, 0, 0, {kPeriodC2, static_cast<std::uint8_t>(n), 0, 0});
  // Speed 1 is set on the neighbouring channel, as a cell holds one effect. A row then lasts one
  // 20 ms tick, and 64 rows last 1.28 s.
  mod.Set(0, 0, 1, {0, 0, 0xF, 0x01});
  // Volume 0 mutes the looping note, which would otherwise ring on through order 1. The note at
  // order 0 names its sample again and so gets its volume back.
  mod.Set(1, 0, 0, {0, 0, 0xC, 0x00});
  mod.SetOrders({0, 1});
  mod.SetRestartByte(1);
  const std::vector<std::uint8_t> module = mod.Bytes();
  const struct {
    std::uint16_t songEndMode;
    bool soundsAgain;
  } cases[] = {{4, true}, {0, false}};
  for (const auto& c : cases) {
    TestMachine t(Clean());
    StreamCapture capture(t.machine());
    ASSERT_EQ(StartModule(t, module, kLpt1, 22'050, 255, 0, c.songEndMode), 0);
    capture.Play(4.0);
    EXPECT_GT(Rms(capture.samples, kLeft, 0.2, 1.1), 1000) << c.songEndMode;
    // The passes run 0 to 1.28 s, 1.28 to 2.56 s and 2.56 to 3.84 s; the three windows each lie
    // inside one of them.
    EXPECT_EQ(Rms(capture.samples, kLeft, 1.5, 2.4), 0) << c.songEndMode;
    const double third = Rms(capture.samples, kLeft, 2.8, 3.6);
    if (c.soundsAgain) {
      EXPECT_GT(third, 1000) << c.songEndMode;
    } else {
      EXPECT_EQ(third, 0) << c.songEndMode;
    }
  }
}

TEST(MusicStop, SilencesAtOnce) {
  TestMachine t;
  StreamCapture capture(t.machine());
  ASSERT_EQ(StartModule(t, ToneOnChannel(0), kLpt1, 22'050), 0);
  capture.Play(0.5);
  t.machine().kit().Stop();
  // Taken after Stop, so any frame delivered from here on must already be silent.
  const std::size_t stoppedAt = capture.frames();
  capture.Play(0.5);
  EXPECT_GT(Rms(capture.samples, kLeft, 0.1, 0.5), 1000);
  for (std::size_t i = stoppedAt; i < capture.frames(); ++i) ASSERT_EQ(capture.samples[2 * i], 0) << i;
  // Filled with ones so that zeros prove the call wrote the buffer: 256 stereo frames are 512
  // samples.
  std::vector<std::int16_t> pulled(512, 1);
  t.machine().kit().RenderHostAudio(pulled.data(), 256);
  EXPECT_EQ(std::count(pulled.begin(), pulled.end(), 0), 512);
}

}  // namespace
