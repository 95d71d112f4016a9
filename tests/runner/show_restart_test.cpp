// A restart runs the show's code again in the same process, from power-on, on a fresh
// machine: what the show keeps of its own outside the machine (its pictures' palette, its fade
// tables, the scroller, the snowfall's delay, the text palette it saved, the dialog's answers)
// is still there from the run before. The show must write each before it reads it, so that a
// restarted run is a fresh one. Here a run restarted at the greeting's last wait, when every
// scene has played and written all of it, goes back to the title and plays on to the end: its
// trace, its console, every frame from the target on and its sound from the new power-on are
// those of a fresh run with the same input.
//
// Each run has a process of its own (tests/runner/programs/show_digest.cpp): in this one,
// other tests have played the show already, so no run here would be a fresh one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "show/data_set.h"
#include "support/test_machine.h"

using testing_support::TempDir;

namespace {

// The dialog, the snowfall's keys (slower, faster, a fill, the trail, ESC), ESC in the main
// scene and the key the greeting waits for from about 96 s.
const std::string kDialog = "0.5 type h\n1 type 22050\\n\n";
const std::string kScenes = "26 type -\n27 type +\n28 tap space\n29 type t\n32 type \\e\n60 tap esc\n";
const std::string kGreetingKey = "100 tap enter\n";

struct Digests {
  testing_support::CommandResult result;
  std::vector<std::string> framesBeforeSeek, frames;  // "time retraces digest"
  std::string sound, trace;
};

Digests PlayInItsOwnProcess(const TempDir& dir, const std::string& name, const std::string& script) {
  const auto out = dir.path() / name;
  std::filesystem::create_directory(out);
  dir.Write(name + ".txt", testing_support::Bytes(script));
  Digests d;
  d.result = testing_support::RunInDirectory(
      dir.path(), std::string("'") + XMAS93_BINARY_DIR + "/show_digest' data " + name + ".txt " + name);
  std::istringstream frames(testing_support::ReadText(out / "frames"));
  for (std::string line; std::getline(frames, line);) {
    if (line == "seek")
      d.framesBeforeSeek = std::move(d.frames), d.frames.clear();
    else
      d.frames.push_back(line);
  }
  d.sound = testing_support::ReadText(out / "sound");
  d.trace = testing_support::ReadText(out / "trace");
  return d;
}

long long TimeOf(const std::string& frameLine) { return std::stoll(frameLine.substr(0, frameLine.find(' '))); }

TEST(ShowRestart, ARunSentBackFromTheGreetingToTheTitleIsAFreshRun) {
  TempDir dir;
  ASSERT_TRUE(show_tests::MakeDataSet(dir.path() / "data"));
  const Digests fresh = PlayInItsOwnProcess(dir, "fresh", kDialog + kScenes + kGreetingKey);
  const Digests sentBack = PlayInItsOwnProcess(dir, "sent-back", kDialog + kScenes + "99 seek 20\n" + kScenes + kGreetingKey);

  ASSERT_EQ(fresh.result.code, 0) << fresh.result.err;
  EXPECT_EQ(sentBack.result.code, 0) << sentBack.result.err;
  EXPECT_EQ(sentBack.result.err, fresh.result.err);
  EXPECT_EQ(sentBack.result.out, fresh.result.out) << "the console's lines up to the seek are printed once";
  // The trace is the run from its last power-on: every call of the show, its time and result.
  EXPECT_GT(fresh.trace.size(), 1'000'000u);
  EXPECT_TRUE(sentBack.trace == fresh.trace);
  // The sound the new machine mixed from its power-on is all of the fresh run's.
  EXPECT_NE(fresh.sound.find("\n90 "), std::string::npos) << "more than 90 s of sound";
  EXPECT_EQ(sentBack.sound, fresh.sound);

  // Frames: those before the seek are the fresh run's first ones; after it, the run goes on
  // from the first retrace at 20 s with the fresh run's frames, to the last one.
  ASSERT_FALSE(sentBack.framesBeforeSeek.empty());
  ASSERT_FALSE(sentBack.frames.empty());
  EXPECT_GT(TimeOf(sentBack.framesBeforeSeek.back()), 98'000'000'000);
  ASSERT_LE(sentBack.framesBeforeSeek.size(), fresh.frames.size());
  EXPECT_TRUE(std::equal(sentBack.framesBeforeSeek.begin(), sentBack.framesBeforeSeek.end(), fresh.frames.begin()));
  const long long target = TimeOf(sentBack.frames.front());
  EXPECT_GE(target, 20'000'000'000);
  EXPECT_LT(target, 20'020'000'000);
  std::size_t from = 0;
  while (from < fresh.frames.size() && TimeOf(fresh.frames[from]) < target) ++from;
  ASSERT_EQ(sentBack.frames.size(), fresh.frames.size() - from);
  for (std::size_t i = 0; i < sentBack.frames.size(); ++i)
    ASSERT_EQ(sentBack.frames[i], fresh.frames[from + i]) << "time, retraces and digest of the frame";
}

}  // namespace
