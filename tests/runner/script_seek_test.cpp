// A script's seek: "70 seek 50" goes back to 50 s with the input given before it, and the lines
// after it run at their own times in the run that goes on from there. The issue's own case: a
// run that seeks from 70 s back to 50 s and then taps ESC at 57 s shows at 70 s the frame of a
// straight run with the same input before 50 s and ESC at 57 s, and from the seek on its sound
// is that run's from 50 s, sample for sample.
#include <gtest/gtest.h>

#include <string>

#include "show/data_set.h"
#include "support/test_machine.h"
#include "target/runner/script.h"

namespace {

constexpr const char* kBefore = "0.5 type h\n1.0 type 22050\\n\n26 type -\n29 type t\n32 type \\e\n";

TEST(ScriptSeek, ASeekBackGivesTheFrameAndSoundOfAStraightRunWithTheSameInput) {
  testing_support::TempDir dir;
  ASSERT_TRUE(show_tests::MakeDataSet(dir.path() / "data"));
  const std::string seeking = std::string(kBefore) + "65 shot before.png\n70 seek 50\n57 tap esc\n70 shot seek.png\n";
  const std::string straight = std::string(kBefore) + "57 tap esc\n70 shot straight.png\n";
  for (const auto& [name, text] : {std::pair{"seeking.txt", seeking}, std::pair{"straight.txt", straight}})
    dir.Write(name, testing_support::Bytes(text));
  const std::string program = std::string("'") + XMAS93_BINARY_DIR + "/xmas93' --headless --dir data";
  const auto a = testing_support::RunInDirectory(dir.path(), program + " --script seeking.txt --wav seeking.wav --trace seeking.trace");
  const auto b = testing_support::RunInDirectory(dir.path(), program + " --script straight.txt --wav straight.wav --trace straight.trace");
  // Both wait for a key at the closing picture that never comes.
  EXPECT_EQ(a.code, 124) << a.err;
  EXPECT_EQ(b.code, 124) << b.err;
  EXPECT_EQ(a.out, b.out) << "the console's lines up to the seek are printed once";
  EXPECT_TRUE(dir.Exists("before.png"));
  const auto seekShot = dir.Read("seek.png"), straightShot = dir.Read("straight.png");
  ASSERT_FALSE(seekShot.empty());
  EXPECT_EQ(seekShot, straightShot);
  EXPECT_NE(dir.Read("before.png"), seekShot);  // the main scene still ran at 65 s
  // The trace is the run as it went on from power-on: the straight run's.
  EXPECT_EQ(dir.Read("seeking.trace"), dir.Read("straight.trace"));

  const auto wa = dir.Read("seeking.wav"), wb = dir.Read("straight.wav");
  constexpr std::size_t kHeader = 44, kBytesPerSecond = 48000 * 4;
  ASSERT_EQ(wa.size(), wb.size() + 20 * kBytesPerSecond);  // 70 s heard before the seek, 50 s again
  EXPECT_TRUE(std::equal(wa.begin() + kHeader, wa.begin() + kHeader + 50 * kBytesPerSecond, wb.begin() + kHeader));
  EXPECT_TRUE(std::equal(wa.begin() + kHeader + 70 * kBytesPerSecond, wa.end(), wb.begin() + kHeader + 50 * kBytesPerSecond));
}

TEST(ScriptSeek, LinesAfterASeekStartTheirTimesAfreshAndABadTargetIsRefused) {
  std::string error;
  auto script = target::ParseScript("10 tap a\n20 seek 5\n3 tap b\n8 tap c\n30 seek 40\n1 shot x.png\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->seeks.size(), 2u);
  EXPECT_EQ(script->seeks[0].at, 20 * target::kNanosecondsPerSecond);
  EXPECT_EQ(script->seeks[0].to, 5 * target::kNanosecondsPerSecond);
  // "3 tap b" has passed at 5 s: at once, at the target.
  EXPECT_EQ(script->seeks[0].input.events().front().when, 5 * target::kNanosecondsPerSecond);
  ASSERT_EQ(script->seeks[1].shots.size(), 1u);
  EXPECT_EQ(script->seeks[1].shots[0].when, 40 * target::kNanosecondsPerSecond);
  for (const char* bad : {"10 seek\n", "10 seek soon\n", "10 seek -3\n", "10 seek 5\n4 tap a\n3 tap b\n"})
    EXPECT_FALSE(target::ParseScript(bad, error)) << bad;
}

}  // namespace
