// The headless video: one frame per retrace, frames equal to the shots taken at the same
// times, and audio as long as the video.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <fstream>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/frontends/headless/headless_run.h"
#include "target/frontends/video/video_writer.h"
#include "frontends/video/y4m_reading.h"

namespace {

using testing_support::ReadY4m;
using testing_support::TempDir;
using testing_support::Y4m;

// A scene whose every frame is one flat grey, a new one each retrace, for two emulated seconds.
void FlatGreyPerRetrace() {
  SetGraphicsMode();
  for (unsigned frame = 0; frame < 140; ++frame) {
    WaitRetrace();
    const unsigned level = (frame * 7) % 64;
    SetColor(0, level, level, level);
    WaitMilliseconds(5);  // past the retrace, so the next wait waits for the next one
  }
  EndProgram(0);
}

// The grey level of a PNG's centre pixel.
int PngCentreGrey(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  const std::size_t centre = (image.height / 2 * image.width + image.width / 2) * 3;
  return pixels[centre];
}

// Studio-range luma back to a full-range grey.
int LumaToGrey(int y) { return static_cast<int>(std::lround((y - 16) * 255.0 / 219.0)); }

TEST(HeadlessVideo, OneFramePerRetraceMatchingTheShotsAndAsLongAsTheAudio) {
  TempDir dir;
  target::Options options;
  options.headless = true;
  options.machine.directory = dir.path();
  options.videoPath = (dir.path() / "scene.y4m").string();
  options.wavPath = (dir.path() / "scene.wav").string();
  // Shot times in the middle of a refresh, well clear of a retrace.
  const double rate = static_cast<double>(target::kVideoRateNumerator) / target::kVideoRateDenominator;
  const std::vector<double> shotTimes = {35.5 / rate, 70.5 / rate, 112.5 / rate};
  for (double t : shotTimes)
    options.shots.push_back({testing_support::Seconds(t), (dir.path() / ("shot" + std::to_string(t) + ".png")).string()});
  ASSERT_EQ(target::RunHeadless(options, FlatGreyPerRetrace), 0);

  const Y4m video = ReadY4m(*options.videoPath);
  ASSERT_EQ(video.width, target::kVideoWidth);
  ASSERT_EQ(video.height, target::kVideoHeight);
  // The run lasts 140 retraces after the mode set, plus the mode set itself.
  const auto wavBytes = std::filesystem::file_size(*options.wavPath) - 44;
  const double audioSeconds = static_cast<double>(wavBytes) / (48000.0 * 4);
  EXPECT_NEAR(static_cast<double>(video.frames.size()), audioSeconds * rate, 1.0);
  EXPECT_GE(video.frames.size(), 140u);

  // Video frame n (from 1) is the picture of the n-th retrace: the one current at a shot's
  // time is n = floor(t * rate).
  for (double t : shotTimes) {
    const auto n = static_cast<std::size_t>(std::floor(t * rate));
    ASSERT_LT(n, video.frames.size());
    const auto& planes = video.frames[n - 1];
    const int centre = (video.height / 2) * video.width + video.width / 2;
    const int shotGrey = PngCentreGrey(dir.path() / ("shot" + std::to_string(t) + ".png"));
    EXPECT_NEAR(LumaToGrey(planes[static_cast<std::size_t>(centre)]), shotGrey, 2) << "at " << t << " s";
  }
}

TEST(HeadlessVideo, UnknownContainerIsRefusedBeforeTheRun) {
  target::VideoWriter writer;
  std::string error;
  EXPECT_FALSE(writer.Open("/tmp/xmas93-video.avi", error));
  EXPECT_NE(error.find(".y4m"), std::string::npos);
}

}  // namespace
