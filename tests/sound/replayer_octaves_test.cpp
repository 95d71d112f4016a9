// Notes past the Amiga's three octaves: ProTracker finds no note for them, while the PC
// trackers that wrote modules of other channel counts played them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/module_writer.h"
#include "target/sound/mod_module.h"
#include "target/sound/replayer.h"

namespace {

using sound_test::Cell;

TEST(ReplayerOctaves, NotesPastTheTablePlayInPcTrackerModulesOnly) {
  const struct {
    const char* tag;
    int channels;
    std::uint16_t written;
    std::uint8_t finetune;
    std::uint16_t played;  // the voice's period on the note's row
  } cases[] = {
      {"8CHN", 8, 80, 0, 80},     // above B-3
      {"8CHN", 8, 1712, 0, 1712},  // below C-1
      {"6CHN", 6, 80, 14, 81},    // finetune -2 moves it as C-1: 856 to 868
      {"8CHN", 8, 428, 14, 434},  // within the table: the finetune's row, as ever
      {"M.K.", 4, 80, 0, 0},      // ProTracker: no note there, silence
      {"M.K.", 4, 1712, 0, 856},  // ProTracker: the lowest note it has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << " period " << c.written << " finetune " << int{c.finetune});
    sound_test::ModuleWriter writer;
    writer.SetChannelCount(c.channels);
    sound_test::TestSample tone = sound_test::LoopedSquare(16);
    tone.finetune = c.finetune;
    writer.AddSample(tone);
    const int channel = c.channels - 1;  // the last, so a count of channels read wrong shows
    writer.Set(0, 0, channel, Cell{c.written, 1, 0, 0});
    const auto bytes = writer.Bytes(c.tag);
    std::string why;
    const auto module = target::sound::Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    ASSERT_EQ(module->channelCount(), c.channels);
    target::sound::ReplayerOptions options;
    options.rate = 44100;
    target::sound::Replayer replayer(*module, options);
    std::vector<std::int32_t> frame(static_cast<std::size_t>(c.channels));
    replayer.RenderChannels(frame.data(), 1);  // the first tick: row 0
    EXPECT_EQ(replayer.voice(channel).period(), c.played);
  }
}

}  // namespace
