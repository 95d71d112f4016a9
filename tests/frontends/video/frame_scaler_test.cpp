// The video's scaling of graphics frames: 320x200 doubled with nearest neighbour to 640x400,
// then filtered linearly to 480 lines, in YUV; and the colour conversion's fixed points.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "target/frontends/video/frame_scaler.h"

namespace {

TEST(FrameScaler, StudioRangeBlackWhiteAndGreys) {
  struct Case {
    int r, g, b;
    int y, cb, cr;
  };
  for (const Case& c : {Case{0, 0, 0, 16, 128, 128}, Case{255, 255, 255, 235, 128, 128},
                        Case{128, 128, 128, 126, 128, 128}, Case{255, 0, 0, 82, 90, 240},
                        Case{0, 0, 255, 41, 240, 110}}) {
    std::uint8_t out[3];
    target::RgbToYuv(c.r, c.g, c.b, out);
    EXPECT_EQ(out[0], c.y) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(out[1], c.cb) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(out[2], c.cr) << c.r << "," << c.g << "," << c.b;
  }
}

// Output line y of 480 as the two source lines it mixes and the weight of the second, in
// 1/256ths: the centre of line y in the 400 doubled lines, between two of them.
struct Mix {
  int first, second, weight;
};
Mix RowMix(int y) {
  int pos = ((2 * y + 1) * 400 * 256) / 960 - 128;
  pos = std::clamp(pos, 0, 399 * 256);
  const int p0 = pos >> 8, p1 = std::min(p0 + 1, 399);
  // Inside one doubled pair both lines are the same source line: nothing to mix.
  return {p0 / 2, p1 / 2, p0 / 2 == p1 / 2 ? 0 : pos & 255};
}

TEST(FrameScaler, GraphicsColumnsDoubledAndLinesMixedByTheirDistance) {
  std::mt19937 random(93);
  target::Frame frame;
  frame.mode = target::VideoMode::kGraphics320x200;
  for (auto& p : frame.pixels) p = static_cast<std::uint8_t>(random());
  for (auto& d : frame.dac) d = static_cast<std::uint8_t>(random() % 64);
  std::uint8_t yuv[256][3];
  for (int i = 0; i < 256; ++i)
    target::RgbToYuv(target::DacTo8Bit(frame.dac[3 * i]), target::DacTo8Bit(frame.dac[3 * i + 1]),
                     target::DacTo8Bit(frame.dac[3 * i + 2]), yuv[i]);

  target::FrameScaler scaler(640, 480);
  std::vector<std::uint8_t> planes;
  scaler.ScaleToYuv(frame, planes);
  ASSERT_EQ(planes.size(), 3u * 640 * 480);
  int mixedLines = 0;
  for (int y = 0; y < 480; ++y) {
    const Mix m = RowMix(y);
    mixedLines += m.weight != 0;
    for (int x = 0; x < 640; ++x)
      for (int p = 0; p < 3; ++p) {
        const int a = yuv[frame.pixels[static_cast<std::size_t>(m.first * 320 + x / 2)]][p];
        const int b = yuv[frame.pixels[static_cast<std::size_t>(m.second * 320 + x / 2)]][p];
        const int expected = (a * (256 - m.weight) + b * m.weight + 128) >> 8;
        ASSERT_EQ(planes[static_cast<std::size_t>(p * 640 * 480 + y * 640 + x)], expected)
            << "plane " << p << " at " << x << "," << y;
      }
  }
  // Both kinds of line occur, so both ways through the scaler were checked.
  EXPECT_GT(mixedLines, 100);
  EXPECT_LT(mixedLines, 380);
}

TEST(FrameScaler, AFrameScaledAgainAfterAnotherGivesTheSameBytes) {
  // The scaler keeps buffers between frames: nothing of one frame may leak into the next.
  target::Frame a, b;
  a.mode = b.mode = target::VideoMode::kGraphics320x200;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) a.pixels[i] = static_cast<std::uint8_t>(i), b.pixels[i] = static_cast<std::uint8_t>(i * 3);
  for (std::size_t i = 0; i < a.dac.size(); ++i) a.dac[i] = static_cast<std::uint8_t>(i % 64), b.dac[i] = static_cast<std::uint8_t>(63 - i % 64);
  target::Frame text;  // text mode between them goes the other way through the scaler
  target::FrameScaler scaler(640, 480);
  std::vector<std::uint8_t> first, between, again;
  scaler.ScaleToYuv(a, first);
  scaler.ScaleToYuv(b, between);
  scaler.ScaleToYuv(text, between);
  scaler.ScaleToYuv(a, again);
  EXPECT_TRUE(first == again);
}

}  // namespace
