// Live recordings: the audio kept in step with the frames, numbered names that never
// overwrite, and a recording as long as what was offered even when the encoder falls behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>

#include "support/test_machine.h"
#include "target/audio/host_audio.h"
#include "target/frontends/video/audio_aligner.h"
#include "target/frontends/video/live_recorder.h"
#include "target/frontends/video/video_writer.h"
#include "frontends/video/y4m_reading.h"

namespace {

using target::AudioAligner;
using target::LiveRecorder;
using testing_support::TempDir;

// Stereo frames numbered from `first`: both channels of frame i hold i.
std::vector<std::int16_t> NumberedAudio(int first, int count) {
  std::vector<std::int16_t> v;
  for (int i = first; i < first + count; ++i) v.insert(v.end(), {static_cast<std::int16_t>(i), static_cast<std::int16_t>(i)});
  return v;
}

// 50 frames a second against 1000 Hz: 20 audio frames belong to each video frame.
struct AlignCase {
  const char* name;
  int pushed;          // audio frames arrived
  int videoFrames;     // video frames made
  int released;        // audio frames handed out (silence included)
  int dropped, padded;
  int firstReleased;   // number of the first audio frame handed out (-1: silence)
};

class AudioAlignerRelease : public testing::TestWithParam<AlignCase> {};

TEST_P(AudioAlignerRelease, HandsOutAudioDueAndStepsInOnlyBeyondTheSlack) {
  const AlignCase& c = GetParam();
  AudioAligner aligner(50, 1, 1000, 30);
  const auto audio = NumberedAudio(1, c.pushed);
  aligner.Push(audio.data(), static_cast<std::size_t>(c.pushed));
  std::vector<std::int16_t> out;
  aligner.Release(static_cast<std::uint64_t>(c.videoFrames), out);
  EXPECT_EQ(out.size(), 2u * static_cast<std::size_t>(c.released));
  EXPECT_EQ(aligner.released(), static_cast<std::uint64_t>(c.released));
  EXPECT_EQ(aligner.droppedFrames(), static_cast<std::uint64_t>(c.dropped));
  EXPECT_EQ(aligner.paddedFrames(), static_cast<std::uint64_t>(c.padded));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], c.firstReleased == -1 ? 0 : c.firstReleased);
  // Silence only ever follows the audio that arrived, never comes before it.
  for (int i = 0; i + 1 < c.released - c.padded; ++i) ASSERT_EQ(out[2 * (i + 1)], out[2 * i] + 1) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioAlignerRelease,
    testing::Values(AlignCase{"InStep", 100, 5, 100, 0, 0, 1},
                    AlignCase{"AheadWithinSlackWaits", 120, 5, 100, 0, 0, 1},
                    AlignCase{"FarAheadLosesTheOldest", 200, 5, 100, 70, 0, 71},
                    AlignCase{"BehindWithinSlackIsNotPadded", 80, 5, 80, 0, 0, 1},
                    AlignCase{"FarBehindIsPaddedUpToTheSlack", 50, 5, 70, 0, 20, 1},
                    AlignCase{"NoAudioAtAllIsSilence", 0, 5, 70, 0, 70, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioAligner, FinishMakesTheAudioExactlyAsLongAsTheVideo) {
  for (const int pushed : {0, 50, 100, 150}) {
    SCOPED_TRACE(pushed);
    AudioAligner aligner(50, 1, 1000, 30);
    const auto audio = NumberedAudio(1, pushed);
    aligner.Push(audio.data(), static_cast<std::size_t>(pushed));
    std::vector<std::int16_t> out;
    aligner.Release(3, out);
    aligner.Finish(5, out);
    EXPECT_EQ(out.size(), 200u);
    EXPECT_EQ(aligner.released(), 100u);
  }
}

TEST(AudioAligner, AudioDueAtTheRetraceRateIsExactAfterAnHour) {
  AudioAligner aligner(target::kVideoRateNumerator, target::kVideoRateDenominator, 48000, 0);
  // One hour of retraces at 31469/449 Hz; 48 kHz audio of exactly that length, rounded down.
  const std::uint64_t frames = 3600ull * 31469 / 449;
  EXPECT_EQ(aligner.AudioFramesFor(frames), frames * 48000 * 449 / 31469);
  EXPECT_EQ(aligner.AudioFramesFor(31469), 48000u * 449);
}

struct ClaimCase {
  const char* name;
  std::vector<std::string> existing;
  std::string ext;
  bool withWav;
  std::string expected;
};

class RecordingNames : public testing::TestWithParam<ClaimCase> {};

TEST_P(RecordingNames, NextFreeNumberAndNothingOverwritten) {
  const ClaimCase& c = GetParam();
  TempDir dir;
  for (const auto& name : c.existing) dir.Write(name, {'x'});
  const auto files = target::ClaimRecordingFiles(dir.path(), c.ext, c.withWav);
  ASSERT_TRUE(files);
  EXPECT_EQ(files->name, c.expected);
  EXPECT_TRUE(std::filesystem::exists(files->video));
  EXPECT_EQ(files->wav.has_value(), c.withWav);
  if (files->wav) {
    EXPECT_EQ(files->wav->filename().string(), c.expected.substr(0, 15) + ".wav");
  }
  for (const auto& name : c.existing) EXPECT_EQ(dir.Read(name), std::vector<std::uint8_t>{'x'}) << name;
  // A number given up (its .wav taken) leaves no file of its own behind.
  std::size_t files_now = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files_now;
  EXPECT_EQ(files_now, c.existing.size() + (c.withWav ? 2 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingNames,
    testing::Values(ClaimCase{"EmptyDirectory", {}, ".mkv", false, "xmas93-rec-0001.mkv"},
                    ClaimCase{"AfterAnEarlierRecording", {"xmas93-rec-0001.mkv"}, ".mkv", false, "xmas93-rec-0002.mkv"},
                    ClaimCase{"OtherContainerDoesNotCount", {"xmas93-rec-0001.mkv"}, ".y4m", true, "xmas93-rec-0001.y4m"},
                    ClaimCase{"TakenSoundSkipsTheNumber", {"xmas93-rec-0001.wav"}, ".y4m", true, "xmas93-rec-0002.y4m"},
                    ClaimCase{"GapIsFilled", {"xmas93-rec-0002.mkv"}, ".mkv", false, "xmas93-rec-0001.mkv"}),
    [](const auto& info) { return std::string(info.param.name); });

// A graphics frame filled with palette entry 0 at grey `level`.
target::Frame GreyFrame(int level) {
  target::Frame f;
  f.mode = target::VideoMode::kGraphics320x200;
  f.dac[0] = f.dac[1] = f.dac[2] = static_cast<std::uint8_t>(level);
  return f;
}

std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
  return s;
}

// Offers `frames` frames of rising grey, with exactly the audio that belongs to them.
void OfferRisingGrey(LiveRecorder& recorder, int frames) {
  const AudioAligner timing(target::kVideoRateNumerator, target::kVideoRateDenominator, target::kHostAudioRate, 0);
  for (int n = 0; n < frames; ++n) {
    const auto from = static_cast<int>(timing.AudioFramesFor(static_cast<std::uint64_t>(n)));
    const auto to = static_cast<int>(timing.AudioFramesFor(static_cast<std::uint64_t>(n + 1)));
    const auto audio = NumberedAudio(from % 30000, to - from);
    recorder.OfferAudio(audio.data(), static_cast<std::size_t>(to - from));
    recorder.OfferFrame(GreyFrame(n % 64));
  }
}

TEST(LiveRecorder, TwoRecordingsGiveTwoNumberedFilesWithTheFramesAndSoundOffered) {
  TempDir dir;
  std::FILE* messages = std::tmpfile();
  LiveRecorder recorder(dir.path(), messages, messages, LiveRecorder::Format::kY4m);
  recorder.OfferFrame(GreyFrame(63));  // not recording yet: not in any file
  for (int take = 1; take <= 2; ++take) {
    ASSERT_TRUE(recorder.Start());
    EXPECT_TRUE(recorder.recording());
    OfferRisingGrey(recorder, 20);
    recorder.Stop();
    recorder.OfferFrame(GreyFrame(63));  // after the stop: not in the file
    recorder.WaitUntilFinished();
    const std::string stem = "xmas93-rec-000" + std::to_string(take);
    SCOPED_TRACE(stem);
    const auto video = testing_support::ReadY4m(dir.path() / (stem + ".y4m"));
    ASSERT_TRUE(video.wellFormed);
    ASSERT_EQ(video.frames.size(), 20u);
    // Studio-range black first, then a brighter grey each frame.
    EXPECT_EQ(video.frames[0][0], 16);
    for (std::size_t n = 1; n < video.frames.size(); ++n) EXPECT_GT(video.frames[n][0], video.frames[n - 1][0]) << n;
    const auto samples = testing_support::ReadWavSamples(dir.path() / (stem + ".wav"));
    const std::size_t due = 20ull * 48000 * 449 / 31469;
    ASSERT_EQ(samples.size(), 2 * due);
    for (std::size_t i = 0; i < due; ++i) ASSERT_EQ(samples[2 * i], static_cast<std::int16_t>(i)) << i;
  }
  const std::string text = ReadAll(messages);
  std::fclose(messages);
  for (const char* line : {"recording xmas93-rec-0001.y4m\n", "xmas93-rec-0001.y4m saved: 20 frames",
                           "its sound is xmas93-rec-0001.wav", "recording xmas93-rec-0002.y4m\n",
                           "xmas93-rec-0002.y4m saved: 20 frames"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST(LiveRecorder, FallingBehindKeepsEveryFrameSlotAndTheSoundsLength) {
  // Far more frames, and faster, than the encoder converts: some are dropped (how many depends
  // on the host), but each one dropped is stood in for, so the length is what was offered.
  TempDir dir;
  std::FILE* messages = std::tmpfile();
  LiveRecorder recorder(dir.path(), messages, messages, LiveRecorder::Format::kY4m);
  ASSERT_TRUE(recorder.Start());
  constexpr int kFrames = 150;
  OfferRisingGrey(recorder, kFrames);
  recorder.Stop();
  recorder.WaitUntilFinished();
  const auto video = testing_support::ReadY4m(dir.path() / "xmas93-rec-0001.y4m");
  ASSERT_TRUE(video.wellFormed);
  EXPECT_EQ(video.frames.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(recorder.lastFramesRecorded(), static_cast<std::uint64_t>(kFrames));
  // A dropped frame shows the one before it: brightness never falls within a 64-frame ramp.
  for (std::size_t n = 1; n < 64; ++n) EXPECT_GE(video.frames[n][0], video.frames[n - 1][0]) << n;
  const auto samples = testing_support::ReadWavSamples(dir.path() / "xmas93-rec-0001.wav");
  EXPECT_EQ(samples.size(), 2 * (static_cast<std::size_t>(kFrames) * 48000 * 449 / 31469));
  const std::string text = ReadAll(messages);
  std::fclose(messages);
  if (recorder.lastFramesDropped() > 0)
    EXPECT_NE(text.find(std::to_string(recorder.lastFramesDropped()) + " frames were dropped"), std::string::npos) << text;
  else
    EXPECT_EQ(text.find("dropped"), std::string::npos) << text;
}

TEST(LiveRecorder, UnwritableDirectoryIsRefusedWithAMessage) {
  std::FILE* messages = std::tmpfile();
  LiveRecorder recorder("/nonexistent-xmas93-dir", messages, messages, LiveRecorder::Format::kY4m);
  EXPECT_FALSE(recorder.Start());
  EXPECT_FALSE(recorder.recording());
  recorder.OfferFrame(GreyFrame(1));
  EXPECT_NE(ReadAll(messages).find("cannot write a recording"), std::string::npos);
  std::fclose(messages);
}

}  // namespace
