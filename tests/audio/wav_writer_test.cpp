// The streaming WAV writer: header, sizes patched at the end, little-endian samples.
#include "target/audio/wav_writer.h"

#include <gtest/gtest.h>

#include "support/wav_reading.h"
#include "support/test_machine.h"

namespace {

TEST(WavWriter, WritesPcmHeaderAndPatchesSizesAtClose) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "out.wav").string();
  target::audio::WavWriter wav;
  ASSERT_TRUE(wav.Open(path, 48'000, 2));
  std::vector<std::int16_t> frames;
  for (int i = 0; i < 1000; ++i) {
    frames.push_back(static_cast<std::int16_t>(i * 37 - 16000));
    frames.push_back(static_cast<std::int16_t>(-i));
  }
  wav.Write(frames.data(), 600);
  wav.Write(nullptr, 0);  // an empty block, as a recorder may hand over between frames
  wav.Write(frames.data() + 1200, 400);
  EXPECT_EQ(wav.framesWritten(), 1000u);
  ASSERT_TRUE(wav.Close());

  const auto file = kit_testing::ReadWav(dir.Read("out.wav"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->rateHz, 48'000);
  EXPECT_EQ(file->channels, 2);
  EXPECT_EQ(file->samples, frames);
}

TEST(WavWriter, ReportsAFileThatCannotBeCreated) {
  testing_support::TempDir dir;
  target::audio::WavWriter wav;
  EXPECT_FALSE(wav.Open((dir.path() / "no such folder" / "out.wav").string(), 48'000, 2));
  EXPECT_FALSE(wav.Close());
}

}  // namespace
