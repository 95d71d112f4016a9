// The window's audio thread pulls while the show starts, fades and stops the music. Also built
// alone under ThreadSanitizer (tests.cmake), where any data race fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "sound/module_writer.h"
#include "support/test_machine.h"
#include "target/services/kit/kit.h"

namespace {

TEST(KitThreads, StartFadeAndStopWhileAnotherThreadPulls) {
  testing_support::TestMachine t;
  t.dir().Write("DATA3", sound_test::SteadyToneModule());
  target::SoundKit& kit = t.machine().kit();

  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<std::int16_t> buffer(2 * 240);
    while (!done.load()) {
      kit.RenderHostAudio(buffer.data(), 240);
    }
  });
  std::thread muting([&] {
    for (int i = 0; !done.load(); ++i) {
      kit.SetMuted(i % 2 == 1);
      std::this_thread::yield();
    }
    kit.SetMuted(false);
  });

  for (int round = 0; round < 20; ++round) {
    kit.Volume(255, 255, 255, 255);
    ASSERT_EQ(kit.Start(round % 2 ? 7 : 1, 22'050, 0, 4, "DATA3"), 0);
    for (int level = 255; level >= 0; level -= 15) {
      const auto l = static_cast<std::uint8_t>(level);
      kit.Volume(l, l, l, l);
      std::this_thread::yield();
    }
    kit.Stop();
  }
  done.store(true);
  muting.join();
  audio.join();

  EXPECT_FALSE(kit.playing());
  std::vector<std::int16_t> after(2 * 240, 7);
  kit.RenderHostAudio(after.data(), 240);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
