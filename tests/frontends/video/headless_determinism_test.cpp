// Two headless runs of one script give the same video and the same audio, byte for byte:
// the secret part with its music, from the device menu on, through the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/test_machine.h"
#include "frontends/video/y4m_reading.h"

namespace {

using testing_support::TempDir;

const std::string kBinary = std::string(XMAS93_BINARY_DIR) + "/xmas93";
const std::string kData = std::string(XMAS93_BINARY_DIR) + "/data";

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HeadlessDeterminism, TwoRunsOfOneScriptGiveIdenticalVideoAndAudio) {
  TempDir dir;
  // Sound Blaster at 22050 Hz, a key at the warning, then about a second of the secret part
  // with its music before the run is ended as the window's close would.
  std::ofstream(dir.path() / "script.txt") << "0.5 type h\n1.0 type 22050\\n\n1.5 tap enter\n3.0 quit\n";
  for (const char* run : {"a", "b"}) {
    // Each run on a fresh copy of the data set: the run ends inside the secret part, before it
    // deletes its temporary files.
    const auto data = dir.path() / (std::string("data-") + run);
    std::filesystem::copy(kData, data);
    const std::string command = "cd '" + dir.path().string() + "' && '" + kBinary + "' --headless --dir '" +
                                data.string() + "' --script script.txt --video " + run + ".y4m --wav " + run +
                                ".wav whim > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 255) << run;
  }
  const std::string videoA = ReadBytes(dir.path() / "a.y4m"), videoB = ReadBytes(dir.path() / "b.y4m");
  const std::string audioA = ReadBytes(dir.path() / "a.wav"), audioB = ReadBytes(dir.path() / "b.wav");
  // The runs must have something to agree on: three seconds of frames, and music.
  const std::size_t header = videoA.find('\n') + 1, frameBytes = 6 + 640 * 480 * 3;
  ASSERT_EQ((videoA.size() - header) % frameBytes, 0u);
  EXPECT_NEAR(static_cast<double>((videoA.size() - header) / frameBytes), 3.0 * 31469 / 449, 2.0);
  const auto samples = testing_support::ReadWavSamples(dir.path() / "a.wav");
  EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s > 1000 || s < -1000; }));
  EXPECT_TRUE(videoA == videoB) << "video differs from byte "
                                << std::distance(videoA.begin(), std::mismatch(videoA.begin(), videoA.end(), videoB.begin(), videoB.end()).first);
  EXPECT_TRUE(audioA == audioB) << "audio differs from byte "
                                << std::distance(audioA.begin(), std::mismatch(audioA.begin(), audioA.end(), audioB.begin(), audioB.end()).first);
}

}  // namespace
