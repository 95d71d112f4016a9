// DATA3 played by the kit's replayer from start to the end of its order list: long enough,
// every part heard, and silent when the song comes round to order 0 again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "makedata/music/compose.h"
#include "target/sound/mod_module.h"
#include "target/sound/replayer.h"

namespace {

using target::sound::kChannelFullScale;

TEST(Data3Playback, EveryPartIsHeardForOverNinetySecondsAndTheEndIsSilent) {
  const std::vector<std::uint8_t> bytes = ComposeChristmasModule();
  std::string whyNot;
  const auto module = target::sound::Module::Parse(bytes, &whyNot);
  ASSERT_TRUE(module.has_value()) << whyNot;

  constexpr int kRate = 8000;
  target::sound::ReplayerOptions options;
  options.rate = kRate;
  options.restartAtSongEnd = false;
  target::sound::Replayer replayer(*module, options);

  constexpr std::size_t kBlock = 400;  // 50 ms
  std::vector<std::int32_t> block(4 * kBlock);
  std::array<std::int64_t, 4> peak{};
  std::array<std::int64_t, 4> lastBlockPeak{};
  std::size_t frames = 0;
  while (!replayer.songEnded() && frames < 300u * kRate) {
    replayer.RenderChannels(block.data(), kBlock);
    frames += kBlock;
    if (replayer.songEnded()) break;  // the block that ends the song is partly past its end
    lastBlockPeak.fill(0);
    for (std::size_t i = 0; i < kBlock; ++i) {
      for (std::size_t c = 0; c < 4; ++c) {
        const std::int64_t v = std::abs(static_cast<std::int64_t>(block[4 * i + c]));
        peak[c] = std::max(peak[c], v);
        lastBlockPeak[c] = std::max(lastBlockPeak[c], v);
      }
    }
  }
  ASSERT_TRUE(replayer.songEnded()) << "the order list never ends";
  EXPECT_GE(static_cast<double>(frames) / kRate, 90.0);
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_GT(peak[c], kChannelFullScale / 4) << "channel " << c + 1 << " is barely heard";
    EXPECT_EQ(lastBlockPeak[c], 0) << "channel " << c + 1 << " still sounds as the song restarts";
  }
}

}  // namespace
