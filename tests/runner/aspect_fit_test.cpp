// Where the picture goes in the window and on the page: the 4:3 area and the whole-number
// prescale of smooth scaling, one rule for both (the page asks the module for it).
#include <gtest/gtest.h>

#include <tuple>

#include "target/runner/aspect_fit.h"

namespace {

struct FitCase {
  int width, height;
  target::PixelRect expected;
};

TEST(PictureFit, PictureTakesTheLargestCentredFourByThreeArea) {
  const FitCase cases[] = {
      {1280, 960, {0, 0, 1280, 960}},   {1920, 1080, {240, 0, 1440, 1080}},
      {1000, 1000, {0, 125, 1000, 750}}, {2560, 1920, {0, 0, 2560, 1920}},  // high-DPI pixels
      {0, 100, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    const auto r = target::FitFourByThree(c.width, c.height);
    EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height),
              std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height))
        << c.width << "x" << c.height;
  }
}

TEST(PictureFit, PrescaleIsTheSmallestWholeFactorThatCoversTheArea) {
  EXPECT_EQ(target::PrescaleFactor(320, 1280, 4096), 4);
  EXPECT_EQ(target::PrescaleFactor(200, 960, 4096), 5);  // 1000 lines, filtered down to 960
  EXPECT_EQ(target::PrescaleFactor(400, 960, 4096), 3);
  EXPECT_EQ(target::PrescaleFactor(320, 100, 4096), 1);
  EXPECT_EQ(target::PrescaleFactor(720, 8000, 4096), 5);  // kept within the texture limit
}

}  // namespace
