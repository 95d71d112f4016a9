// Modules of six and eight channels beside libopenmpt: each channel alone, as modrender renders
// it, must sit on the side libopenmpt puts it on (L R R L for each group of four), leave the
// other side silent, and rise, fall and sound as libopenmpt's rendering of it does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "modrender/render.h"
#include "oracle/openmpt_render.h"
#include "sound/envelope.h"
#include "sound/module_writer.h"
#include "target/sound/stereo_pan.h"

namespace {

using sound_test::Cell;
using sound_test::ModuleWriter;

constexpr int kRate = 44100;

// One rising ramp of 2 * words samples, looped at its full length. With 40 words it runs from -127
// to 124, and the formula stays within a signed byte for any positive length.
sound_test::TestSample LoopedSaw(int words) {
  sound_test::TestSample s;
  for (int i = 0; i < 2 * words; ++i) s.data.push_back(static_cast<std::int8_t>(i * 255 / (2 * words) - 127));
  s.replenWords = static_cast<std::uint16_t>(words);
  return s;
}

// Every channel busy in its own way over two patterns: notes at its own rows and pitches, an
// effect of its own (arpeggio, slides, vibrato, tremolo, volume slides, retrigger, cut).
std::vector<std::uint8_t> BusyModule(int channels, const std::string& tag) {
  ModuleWriter writer;
  writer.SetChannelCount(channels);
  writer.AddSample(LoopedSaw(40));
  auto square = sound_test::LoopedSquare(24, 90);
  square.volume = 50;
  writer.AddSample(square);
  writer.AddSample(sound_test::OneShotRamp(2500));
  // Period and sample are left at zero here and filled in for each note. The index is the channel
  // number modulo eight, so a module of six channels uses the first six effects and one of eight
  // uses them all.
  const Cell effects[] = {{0, 0, 0x0, 0x37}, {0, 0, 0x1, 0x02}, {0, 0, 0x4, 0x46}, {0, 0, 0xA, 0x02},
                          {0, 0, 0x7, 0x58}, {0, 0, 0x2, 0x03}, {0, 0, 0xE, 0x93}, {0, 0, 0xE, 0xC4}};
  for (int pattern = 0; pattern < 2; ++pattern)
    for (int c = 0; c < channels; ++c)
      for (int row = (c * 3) % 8; row < 64; row += 8 + c % 3) {
        // Taken modulo 30 to stay within the notes used here. Channel index 5 starts at row 7 and
        // steps by 10; in the second pattern its first note is (25 + 7 + 7) % 30 = 9, on sample 3.
        const auto note = static_cast<std::uint16_t>(target::sound::NotePeriod((5 * c + row + 7 * pattern) % 30));
        Cell cell = effects[static_cast<std::size_t>(c % 8)];
        cell.period = note;
        cell.sample = static_cast<std::uint8_t>(1 + (c + row / 8) % 3);
        writer.Set(pattern, row, c, cell);
      }
  writer.SetOrders({0, 1});
  return writer.Bytes(tag);
}

// RMS in the units of its input. The divisor is at least 1, so an empty side gives 0 and not NaN.
double Loudness(const std::vector<double>& side) {
  double sum = 0;
  for (double v : side) sum += v * v;
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(side.size(), 1)));
}

TEST(MultiChannelAgainstLibopenmpt, EveryChannelSitsOnItsSideAndSoundsAlike) {
  const struct {
    int channels;
    const char* tag;
  } cases[] = {{6, "6CHN"}, {8, "8CHN"}};
  for (const auto& m : cases) {
    SCOPED_TRACE(m.tag);
    const std::vector<std::uint8_t> bytes = BusyModule(m.channels, m.tag);
    const auto module = target::sound::Module::Parse(bytes);
    ASSERT_TRUE(module) << "our loader refuses it";
    ASSERT_EQ(module->channelCount(), m.channels);
    ASSERT_EQ(oracle::ReferenceChannelCount(bytes), m.channels) << "libopenmpt reads another count";
    for (int solo = 1; solo <= m.channels; ++solo) {
      SCOPED_TRACE(testing::Message() << "channel " << solo);
      modrender::RenderSettings settings;
      settings.replayer.rate = kRate;
      settings.solo = solo;
      const std::vector<std::int16_t> ours = modrender::Render(*module, settings);
      oracle::ReferenceSettings reference;
      reference.rate = kRate;
      reference.solo = solo;
      // The samples are interleaved stereo, so half their number is the frame count; the reference
      // is asked for no more time than ours lasted.
      reference.maxSeconds = static_cast<double>(ours.size() / 2) / kRate;
      const std::vector<float> theirs = oracle::RenderReference(bytes, reference);
      ASSERT_FALSE(theirs.empty()) << "libopenmpt refuses it";
      // solo counts channels from 1, PlaysOnLeft from 0.
      const int side = target::sound::PlaysOnLeft(solo - 1) ? 0 : 1;
      const auto ourSide = sound_test::Channel(std::span<const std::int16_t>(ours), 2, side);
      const auto ourOther = sound_test::Channel(std::span<const std::int16_t>(ours), 2, 1 - side);
      auto theirSide = sound_test::Channel(std::span<const float>(theirs), 2, side);
      auto theirOther = sound_test::Channel(std::span<const float>(theirs), 2, 1 - side);
      // Brings libopenmpt's floats, where full scale is 1.0, to the 16-bit scale of ours, so that
      // the levels of the two are in the same units.
      for (auto* v : {&theirSide, &theirOther})
        for (double& x : *v) x *= 32768;
      // Without this a channel that renders as silence would pass the check of the other side
      // below. 300 is a little under 1 % of full scale.
      ASSERT_GT(Loudness(ourSide), 300) << "the channel should be heard";
      // Ours must be exactly zero on the far side, while libopenmpt's is allowed a remainder 40 dB
      // below the side that plays.
      EXPECT_EQ(Loudness(ourOther), 0);
      EXPECT_LT(Loudness(theirOther), Loudness(theirSide) / 100) << "libopenmpt puts the channel on the other side";
      const auto agreement = sound_test::CompareDriftAligned(ourSide, theirSide, kRate);
      std::printf("%s channel %d: envelope %.4f, pitch %.3f\n", m.tag, solo, agreement.envelope,
                  agreement.pitch.fraction());
      // The envelope guards the timing and loudness of the notes, the pitch fraction their
      // frequencies; either can fail while the other holds.
      EXPECT_GE(agreement.envelope, 0.99);
      EXPECT_GE(agreement.pitch.fraction(), 0.95);
    }
  }
}

}  // namespace
