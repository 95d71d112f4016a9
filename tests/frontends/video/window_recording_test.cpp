// Recording in the window (on a virtual X display): Ctrl+F7 twice, twice over, gives two
// playable numbered files whose frames and sound match in length, and a recording still running
// when the window closes is finished as well; Ctrl+F8 mutes and unmutes.
#ifdef XMAS93_HAVE_WINDOW
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_machine.h"
#include "target/frontends/video/video_writer.h"
#include "frontends/video/y4m_reading.h"

using testing_support::TempDir;
using testing_support::ReadText;

namespace {

const std::string kBinary = std::string(XMAS93_BINARY_DIR) + "/xmas93";
const std::string kData = std::string(XMAS93_BINARY_DIR) + "/data";
const std::string kScript = std::string(XMAS93_SOURCE_DIR) + "/tests/frontends/video/record_in_window.sh";

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  return out;
}

bool Have(const char* tool) { return std::system(("command -v " + std::string(tool) + " > /dev/null").c_str()) == 0; }

// The frame count the program reported when it saved `name`.
long ReportedFrames(const std::string& out, const std::string& name) {
  const auto at = out.find(name + " saved: ");
  if (at == std::string::npos) return -1;
  return std::stol(out.substr(at + name.size() + 8));
}

double VideoSeconds(long frames) { return static_cast<double>(frames) * target::kVideoRateDenominator / target::kVideoRateNumerator; }

struct RecordCase {
  const char* name;
  bool withFfmpeg;
  const char* ext;
};

class WindowRecording : public testing::TestWithParam<RecordCase> {};

TEST_P(WindowRecording, ToggledTwiceTwiceOverGivesTwoPlayableFilesAndClosingFinishesAThird) {
  const RecordCase& c = GetParam();
  if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make test installs them)";
  if (!Have("ffprobe")) GTEST_SKIP() << "needs ffprobe (make test installs ffmpeg)";
  TempDir dir;
  std::filesystem::copy(kData, dir.path() / "data");  // the show runs on a copy, never on the build's
  const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' '" + kScript + "' '" + kBinary + "' '" +
                              (dir.path() / "data").string() +
                              "' '" + dir.path().string() + "'" + (c.withFfmpeg ? "" : " no-ffmpeg");
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(dir.path() / "stdout.txt") << ReadText(dir.path() / "stderr.txt");
  EXPECT_EQ(ReadText(dir.path() / "exit_code.txt"), "255\n");
  const std::string out = ReadText(dir.path() / "stdout.txt");
  EXPECT_NE(out.find("xmas93: sound muted\nxmas93: sound on\n"), std::string::npos) << out;
  for (const char* stem : {"xmas93-rec-0001", "xmas93-rec-0002", "xmas93-rec-0003"}) {
    SCOPED_TRACE(stem);
    const std::string name = std::string(stem) + c.ext;
    const auto path = dir.path() / name;
    const long frames = ReportedFrames(out, name);
    // A second or more between start and stop (or close); a loaded host may stretch it.
    EXPECT_GT(frames, 35) << out;
    EXPECT_LT(frames, 3000) << out;
    // What a player sees: ffprobe decodes every frame and the sound.
    const std::string probe = CommandOutput("ffprobe -v error -count_frames -show_entries "
                                            "stream=codec_type,width,height,nb_read_frames -of compact '" +
                                            path.string() + "'" + (c.withFfmpeg ? "" : " 2>&1"));
    EXPECT_NE(probe.find("codec_type=video|width=640|height=480|nb_read_frames=" + std::to_string(frames)),
              std::string::npos)
        << probe;
    const auto sound = c.withFfmpeg ? dir.path() / (std::string(stem) + ".decoded.wav") : dir.path() / (std::string(stem) + ".wav");
    if (c.withFfmpeg) {
      EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
      ASSERT_EQ(std::system(("ffmpeg -v error -i '" + path.string() + "' -map 0:a -c:a pcm_s16le '" + sound.string() + "'").c_str()), 0);
    } else {
      EXPECT_TRUE(testing_support::ReadY4m(path).wellFormed);
    }
    // The sound lasts as long as the pictures, within one frame.
    const double soundSeconds = static_cast<double>(testing_support::ReadWavSamples(sound).size()) / (2 * 48000.0);
    EXPECT_NEAR(soundSeconds, VideoSeconds(frames), 1.0 / 70) << out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / (std::string("xmas93-rec-0004") + c.ext)));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowRecording,
                         testing::Values(RecordCase{"ThroughFfmpeg", true, ".mkv"},
                                         RecordCase{"WithoutFfmpeg", false, ".y4m"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif  // XMAS93_HAVE_WINDOW
