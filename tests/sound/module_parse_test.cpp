#include <gtest/gtest.h>

#include <string>

#include "sound/module_writer.h"
#include "target/sound/mod_module.h"

namespace {

using sound_test::Cell;
using sound_test::ModuleWriter;
using target::sound::Module;

ModuleWriter TwoSampleModule() {
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(16));
  sound_test::TestSample second = sound_test::OneShotRamp(50);
  second.finetune = 3;
  second.volume = 40;
  writer.AddSample(second);
  writer.SetOrders({0, 2, 1});
  writer.Set(2, 5, 3, Cell{428, 2, 0xC, 0x20});
  return writer;
}

TEST(ModuleParse, AcceptsEveryFourChannelTag) {
  for (const std::string tag : {"M.K.", "M!K!", "4CHN", "FLT4", "N.T."}) {
    SCOPED_TRACE(tag);
    const auto bytes = TwoSampleModule().Bytes(tag);
    std::string why;
    const auto module = Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->sampleCount(), 31);
    EXPECT_EQ(module->songLength(), 3);
    EXPECT_EQ(module->patternCount(), 3);
    EXPECT_EQ(module->order(1), 2);
    const auto note = module->note(2, 5, 3);
    EXPECT_EQ(note.period, 428);
    EXPECT_EQ(note.sample, 2);
    EXPECT_EQ(note.effect, 0xC);
    EXPECT_EQ(note.param, 0x20);
    EXPECT_EQ(module->sample(2).finetune, 3);
    EXPECT_EQ(module->sample(2).volume, 40);
    EXPECT_EQ(module->sample(2).offset, 32u);  // right after sample 1's 16 words
    EXPECT_EQ(module->sampleData().size(), 32u + 100u);
  }
}

TEST(ModuleParse, ReadsFifteenSampleModulesWithByteLoopStarts) {
  ModuleWriter writer;
  writer.AddSample(sound_test::OneShotRamp(10));
  writer.AddSample(sound_test::OneShotRamp(10));
  writer.SetOrders({0, 2, 1});
  writer.Set(2, 5, 3, Cell{428, 2, 0xC, 0x20});
  sound_test::TestSample looped = sound_test::LoopedSquare(8);
  looped.repeatWords = 4;
  looped.replenWords = 4;
  writer.AddSample(looped);
  const auto bytes = writer.Bytes15();
  std::string why;
  const auto module = Module::Parse(bytes, &why);
  ASSERT_TRUE(module) << why;
  EXPECT_EQ(module->sampleCount(), 15);
  EXPECT_EQ(module->sample(3).repeatWords, 4);
  EXPECT_EQ(module->note(2, 5, 3).period, 428);
  // A finetune, which the format did not have, makes the untagged header implausible.
  auto tuned = writer.Bytes15();
  tuned[20 + 24] = 3;
  EXPECT_FALSE(Module::Parse(tuned));
}

TEST(ModuleParse, RejectsWhatIsNotAFourChannelModule) {
  const auto good = TwoSampleModule().Bytes();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"eight channels", TwoSampleModule().Bytes("8CHN")});
  cases.push_back({"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 1000)});
  cases.push_back({"pattern data cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 1084 + 2000)});
  const std::string text = "This is a text file named like the module, not a module at all.\r\n";
  std::vector<std::uint8_t> textFile;
  for (int i = 0; i < 40; ++i) textFile.insert(textFile.end(), text.begin(), text.end());
  cases.push_back({"a text file", textFile});
  cases.push_back({"empty", {}});
  std::vector<std::uint8_t> noSong = good;
  noSong[950] = 0;
  cases.push_back({"song length 0", noSong});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(Module::Parse(c.bytes, &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(ModuleParse, SampleDataCutShortKeepsWhatExists) {
  const auto full = TwoSampleModule().Bytes();
  const std::vector<std::uint8_t> cut(full.begin(), full.end() - 30);
  const auto module = Module::Parse(cut);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->sampleData().size(), 32u + 70u);
  EXPECT_EQ(module->sample(2).lengthWords, 50);  // as declared
}

TEST(ModuleParse, MemoryIsDeclaredSamplesPlusPatterns) {
  const auto module = Module::Parse(TwoSampleModule().Bytes());
  ASSERT_TRUE(module);
  EXPECT_EQ(module->memoryBytes(), 3u * 1024u + 32u + 100u);
}

}  // namespace
