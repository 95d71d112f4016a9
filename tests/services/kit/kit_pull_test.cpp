// The kit's stream pulled by emulated time (headless --wav, the page's scripted runs): sample n
// belongs to emulated time n / 48,000 s.
#include <gtest/gtest.h>

#include "services/kit/stream_capture.h"
#include "support/test_machine.h"
#include "target/machine/machine.h"
#include "target/services/kit/kit.h"

namespace {

TEST(HeadlessPull, SampleNBelongsToEmulatedTimeNOver48000) {
  testing_support::TestMachine t;
  kit_testing::StreamCapture capture(t.machine());
  // Odd moments: the stream always holds exactly the frames whose time has come.
  for (const target::Nanoseconds step : {1, 20'833, 20'834, 999'999, 7'000'001, 123'456'789}) {
    t.machine().Advance(step);
    t.machine().kit().FlushPull();
    EXPECT_EQ(capture.frames(), static_cast<std::size_t>(t.machine().nowNs() * 48'000 / 1'000'000'000));
  }
}

}  // namespace
