// --wav: what a listener hears, sample n at emulated time n / 48,000 s, for the whole run
// (the kit's stream by emulated time itself: tests/services/kit/kit_pull_test.cpp).
#include <gtest/gtest.h>

#include "control/settings.h"
#include "display/display.h"
#include "sound/module_writer.h"
#include "services/kit/stream_capture.h"
#include "support/wav_reading.h"
#include "music/music_start.h"
#include "support/test_machine.h"
#include "target/frontends/headless/headless_run.h"
#include "target/machine/machine.h"

namespace {

TEST(HeadlessWav, SilentBeforeMusicStartAndSoundingAfterForTheWholeRun) {
  testing_support::TempDir dir;
  dir.Write("DATA3", sound_test::SteadyToneModule());
  target::Options options;
  options.headless = true;
  options.machine.directory = dir.path();
  options.wavPath = (dir.path() / "run.wav").string();

  // Emulated times noted inside the show and compared with the file after the run. The start has
  // two, since StartMusic may itself take emulated time: silence is checked up to the call, sound
  // only from the return.
  target::Nanoseconds startCalled = 0, startReturned = 0, end = 0;
  const int code = target::RunHeadless(options, [&] {
    WaitMilliseconds(700);
    OutputDevice = 1;
    MixingSpeed = 22'050;
    MusicOn = true;
    ModuleFileName = "DATA3";
    SkipVolumeSlides = 0;
    SongEndMode = 4;
    startCalled = target::CurrentMachine().nowNs();
    StartMusic();
    startReturned = target::CurrentMachine().nowNs();
    WaitMilliseconds(800);
    // Read as the show's last act, so the length check below allows no extra tail in the file.
    end = target::CurrentMachine().nowNs();
  });
  EXPECT_EQ(code, 0);

  const auto wav = kit_testing::ReadWavFile(dir.path() / "run.wav");
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->rateHz, 48'000);
  EXPECT_EQ(wav->channels, 2);
  // Whole stereo frames due by t, rounded down: 700 ms gives 33,600.
  const auto framesBefore = [](target::Nanoseconds t) {
    return static_cast<std::size_t>(t * 48'000 / 1'000'000'000);
  };
  EXPECT_EQ(wav->samples.size(), 2 * framesBefore(end));

  const std::size_t silentUntil = framesBefore(startCalled);
  // 30,000 frames are 625 ms, so the silence loop cannot pass by having almost nothing to check.
  ASSERT_GT(silentUntil, 30'000u);
  for (std::size_t i = 0; i < 2 * silentUntil; ++i) ASSERT_EQ(wav->samples[i], 0) << "sample " << i;
  const double afterStart = static_cast<double>(startReturned) / 1e9;
  // The window keeps 50 ms clear of both ends of the 800 ms wait.
  EXPECT_GT(kit_testing::Rms(wav->samples, kit_testing::kLeft, afterStart + 0.05, afterStart + 0.75), 1000);
}

TEST(HeadlessWav, AnUnwritablePathEndsTheRunWithTheCannotWriteCode) {
  testing_support::TempDir dir;
  target::Options options;
  options.headless = true;
  options.machine.directory = dir.path();
  // The parent folder is never created, so the file cannot be opened.
  options.wavPath = (dir.path() / "missing folder" / "run.wav").string();
  bool showRan = false;
  EXPECT_EQ(target::RunHeadless(options, [&] { showRan = true; }), target::kExitCannotWrite);
  // The failure must come before the show is called, not after a full run.
  EXPECT_FALSE(showRan);
}

}  // namespace
