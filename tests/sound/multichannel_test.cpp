// Modules of more (or fewer) than four channels: every channel plays its own cells, sits on its
// side of the stereo field, and many of them at once fit the 16-bit range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound/module_writer.h"
#include "sound/tick_trace.h"
#include "target/sound/replayer.h"

namespace {

using sound_test::ModuleWriter;
using sound_test::ParseOrDie;
using namespace target::sound;

std::string TagFor(int channels) {
  return channels < 10 ? std::to_string(channels) + "CHN" : std::to_string(channels) + "CH";
}

// Channel c plays a looped square at its own note, so its pitch names the channel.
std::uint16_t PeriodOf(int channel) { return NotePeriod(4 + channel); }

Module EachChannelItsOwnNote(int channels) {
  ModuleWriter writer;
  writer.SetChannelCount(channels);
  const int square = writer.AddSample(sound_test::LoopedSquare(8));
  for (int c = 0; c < channels; ++c) writer.Set(0, 0, c, {PeriodOf(c), static_cast<std::uint8_t>(square), 0, 0});
  return ParseOrDie(writer.Bytes(TagFor(channels)));
}

TEST(MultiChannel, EveryChannelPlaysItsOwnCellsAtItsOwnPitch) {
  for (const int channels : {2, 6, 8, 32}) {
    SCOPED_TRACE(channels);
    const Module module = EachChannelItsOwnNote(channels);
    ASSERT_EQ(module.channelCount(), channels);
    ReplayerOptions options;
    options.rate = 48000;
    Replayer replayer(module, options);
    ASSERT_EQ(replayer.channelCount(), channels);
    const std::size_t frames = 48000;
    std::vector<std::int32_t> out(static_cast<std::size_t>(channels) * frames);
    replayer.RenderChannels(out.data(), frames);
    for (int c = 0; c < channels; ++c) {
      // An 8-word square: one rising edge per 16 bytes played.
      int edges = 0;
      for (std::size_t i = 1; i < frames; ++i) {
        const std::int32_t now = out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        const std::int32_t before = out[(i - 1) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        edges += now > 0 && before < 0;
      }
      EXPECT_NEAR(edges, kPaulaClockHz / static_cast<double>(PeriodOf(c)) / 16.0, 2.0) << "channel " << c + 1;
    }
  }
}

TEST(MultiChannel, EffectsRunOnEachChannelOfItsOwn) {
  // A volume slide on the last of eight channels and a note cut on the fifth, the others left alone.
  ModuleWriter writer;
  writer.SetChannelCount(8);
  const int square = writer.AddSample(sound_test::LoopedSquare(8));
  for (int c = 0; c < 8; ++c) writer.Set(0, 0, c, {PeriodOf(c), static_cast<std::uint8_t>(square), 0, 0});
  writer.Set(0, 0, 7, {PeriodOf(7), static_cast<std::uint8_t>(square), 0xA, 0x04});
  writer.Set(0, 0, 4, {PeriodOf(4), static_cast<std::uint8_t>(square), 0xE, 0xC2});
  const Module module = ParseOrDie(writer.Bytes("8CHN"));
  Replayer replayer(module, {});
  std::vector<std::int32_t> scratch(8 * 882 * 6);
  replayer.RenderChannels(scratch.data(), 882 * 6);  // the row's six ticks
  EXPECT_EQ(replayer.voice(7).volume(), 64 - 5 * 4);
  EXPECT_EQ(replayer.voice(4).volume(), 0);
  for (int c : {0, 3, 6}) EXPECT_EQ(replayer.voice(c).volume(), 64) << "channel " << c + 1;
}

TEST(MultiChannel, ChannelsPanLeftRightRightLeftInEachGroupOfFour) {
  const std::string sides = "LRRLLRRL";
  const Module module = EachChannelItsOwnNote(8);
  for (const Rounding rounding : {Rounding::kSum, Rounding::kEachVoice}) {
    for (int solo = 0; solo < 8; ++solo) {
      SCOPED_TRACE(testing::Message() << "channel " << solo + 1 << " each voice " << (rounding == Rounding::kEachVoice));
      Replayer replayer(module, {});
      for (int c = 0; c < 8; ++c)
        if (c != solo) replayer.SetChannelLevel(c, 0);
      std::vector<std::int16_t> stereo(2 * 4410);
      replayer.RenderStereo(stereo.data(), 4410, 100, rounding);
      long long left = 0, right = 0;
      for (std::size_t i = 0; i < 4410; ++i) {
        left += std::abs(stereo[2 * i]);
        right += std::abs(stereo[2 * i + 1]);
      }
      const bool onLeft = sides[static_cast<std::size_t>(solo)] == 'L';
      EXPECT_GT(onLeft ? left : right, 4410 * 1000);
      EXPECT_EQ(onLeft ? right : left, 0);
    }
  }
}

TEST(MultiChannel, EveryChannelAtFullScaleSaturatesInsteadOfWrappingRound) {
  // Every channel the same full square in phase: each side's sum is at its largest, and must
  // stay at the 16-bit limits with the square's sign, never wrap to the other.
  for (const int channels : {8, 16, 32}) {
    for (const Rounding rounding : {Rounding::kSum, Rounding::kEachVoice}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, each voice " << (rounding == Rounding::kEachVoice));
      ModuleWriter writer;
      writer.SetChannelCount(channels);
      const int square = writer.AddSample(sound_test::LoopedSquare(8, 127));
      for (int c = 0; c < channels; ++c) writer.Set(0, 0, c, {400, static_cast<std::uint8_t>(square), 0, 0});
      const Module module = ParseOrDie(writer.Bytes(TagFor(channels)));
      Replayer replayer(module, {});
      std::vector<std::int16_t> stereo(2 * 2000);
      replayer.RenderStereo(stereo.data(), 2000, 100, rounding);
      int highs = 0;
      for (std::size_t i = 1; i < 2000; ++i) {
        ASSERT_GT(std::abs(stereo[2 * i]), 30000) << "frame " << i;
        ASSERT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
        highs += stereo[2 * i] > 0;
      }
      // The square's high half holds half the frames: a wrap would turn them negative.
      EXPECT_NEAR(highs, 1000, 60);
    }
  }
}

}  // namespace
