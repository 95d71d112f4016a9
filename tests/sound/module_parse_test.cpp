#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// A cell that tells where it sits: period from pattern and row, sample and param from the channel.
std::array<std::uint8_t, 4> MarkerCell(int pattern, int row, int channel) {
  const int period = pattern * 64 + row + 1;
  const int sample = channel % 31 + 1;
  return {static_cast<std::uint8_t>((sample & 0xF0) | period >> 8), static_cast<std::uint8_t>(period),
          static_cast<std::uint8_t>((sample & 0x0F) << 4 | 0xC), static_cast<std::uint8_t>(channel)};
}

// TwoSampleModule's header and samples under `tag`, with `patterns` patterns of `channels`
// marker cells between them, stored as `halves` says (Startrekker's two 4-channel halves).
std::vector<std::uint8_t> MultiChannelModule(const std::string& tag, int channels, int patterns,
                                             bool halves = false) {
  const auto classic = TwoSampleModule().Bytes(tag);
  constexpr std::size_t kSampleBytes = 32 + 100;
  std::vector<std::uint8_t> bytes(classic.begin(), classic.begin() + 1084);
  for (int p = 0; p < patterns; ++p) {
    if (halves) {
      for (int half = 0; half < 2; ++half)
        for (int row = 0; row < 64; ++row)
          for (int c = 0; c < 4; ++c) {
            const auto cell = MarkerCell(p, row, 4 * half + c);
            bytes.insert(bytes.end(), cell.begin(), cell.end());
          }
      continue;
    }
    for (int row = 0; row < 64; ++row)
      for (int c = 0; c < channels; ++c) {
        const auto cell = MarkerCell(p, row, c);
        bytes.insert(bytes.end(), cell.begin(), cell.end());
      }
  }
  bytes.insert(bytes.end(), classic.end() - kSampleBytes, classic.end());
  return bytes;
}

TEST(ModuleParse, AcceptsEveryFourChannelTag) {
  struct Case {
    const char* tag;
    std::uint8_t finetune;  // of sample 2, whose byte holds 3
  };
  // "M&K!" and "FEST" count finetune upwards in half steps meaning flatter: 3 is -2.
  const Case cases[] = {{"M.K.", 3}, {"M!K!", 3}, {"M&K!", 14}, {"FEST", 14}, {"FLT4", 3},
                        {"EXO4", 3}, {"4CHN", 3}, {"N.T.", 3},  {"LARD", 3},  {"NSMS", 3}};
  for (const Case& c : cases) {
    const std::string tag = c.tag;
    SCOPED_TRACE(tag);
    const auto bytes = TwoSampleModule().Bytes(tag);
    std::string why;
    const auto module = Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->sampleCount(), 31);
    EXPECT_EQ(module->channelCount(), 4);
    EXPECT_EQ(module->songLength(), 3);
    EXPECT_EQ(module->patternCount(), 3);
    EXPECT_EQ(module->order(1), 2);
    const auto note = module->note(2, 5, 3);
    EXPECT_EQ(note.period, 428);
    EXPECT_EQ(note.sample, 2);
    EXPECT_EQ(note.effect, 0xC);
    EXPECT_EQ(note.param, 0x20);
    EXPECT_EQ(module->sample(2).finetune, c.finetune);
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
  EXPECT_EQ(module->channelCount(), 4);
  // Its loop starts 8 bytes in, and these trackers played a looped sample from there only: the
  // sample begins at its loop and is as long as the loop.
  EXPECT_EQ(module->sample(3).offset, 40u + 8u);
  EXPECT_EQ(module->sample(3).lengthWords, 4);
  EXPECT_EQ(module->sample(3).repeatWords, 0);
  EXPECT_EQ(module->sample(3).replenWords, 4);
  EXPECT_EQ(module->memoryBytes(), 3u * 1024u + 40u + 16u);  // loading takes the whole sample
  EXPECT_EQ(module->note(2, 5, 3).period, 428);
  // A finetune, which the format did not have, makes the untagged header implausible.
  auto tuned = writer.Bytes15();
  tuned[20 + 24] = 3;
  EXPECT_FALSE(Module::Parse(tuned));
}

// 15-sample modules carry no tag: they are told by their numbers, whatever bytes the old editors
// left in the names and the title.
TEST(ModuleParse, FifteenSampleModulesAreJudgedByTheirStructure) {
  ModuleWriter writer;
  writer.AddSample(sound_test::OneShotRamp(10));
  sound_test::TestSample looped = sound_test::LoopedSquare(8);
  looped.repeatWords = 2;
  looped.replenWords = 4;
  writer.AddSample(looped);
  writer.SetOrders({0, 1});
  const auto good = writer.Bytes15();
  constexpr std::size_t kSample2 = 20 + 30;  // its record
  auto with = [&](std::initializer_list<std::pair<std::size_t, std::uint8_t>> pokes) {
    auto bytes = good;
    for (const auto& [at, value] : pokes) bytes[at] = value;
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* refusal;  // nullptr: it loads
  } cases[] = {
      {"as written", good, nullptr},
      {"control and high bytes in the title", with({{0, 0x01}, {5, 0xFF}, {19, 0x8E}}), nullptr},
      {"control and high bytes in a sample name", with({{20, 0x0D}, {21, 0x9B}, {kSample2 + 3, 0xE4}}), nullptr},
      {"volume 65", with({{kSample2 + 25, 65}}), "sample header"},
      {"a finetune", with({{kSample2 + 24, 3}}), "sample header"},
      {"a sample longer than the trackers held", with({{kSample2 + 22, 0x80}, {kSample2 + 23, 0x01}}), "sample header"},
      {"loop start past the sample", with({{kSample2 + 26, 0}, {kSample2 + 27, 34}}), "loop"},
      {"loop longer than the sample", with({{kSample2 + 28, 0}, {kSample2 + 29, 9}}), "loop"},
      {"song length 0", with({{470, 0}}), "song length"},
      {"song length 129", with({{470, 129}}), "song length"},
      {"a pattern number of 64", with({{472 + 100, 64}}), "order list"},
      {"the order list names a pattern the file cannot hold", with({{472 + 100, 9}}), "too short"},
      {"cut inside its patterns", std::vector<std::uint8_t>(good.begin(), good.begin() + 600 + 1500), "too short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto module = Module::Parse(c.bytes, &why);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(module) << why;
      EXPECT_EQ(module->sampleCount(), 15);
      EXPECT_EQ(module->patternCount(), 2);
      EXPECT_EQ(module->sample(2).lengthWords, 4);  // from its loop start on
      continue;
    }
    EXPECT_FALSE(module);
    EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
  }
  // Bytes with no structure at all are no module, whatever their length.
  std::vector<std::uint8_t> noise(8000);
  std::uint32_t state = 12345;
  for (auto& b : noise) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  EXPECT_FALSE(Module::Parse(noise));
}

// Some editors saved patterns that the order list never names; the samples follow all of them.
TEST(ModuleParse, PatternsBeyondTheOrderListWhenTheFileHoldsThemWhole) {
  ModuleWriter writer;
  writer.AddSample(sound_test::OneShotRamp(50));
  writer.SetOrders({0, 1});
  writer.Set(1, 0, 0, Cell{428, 1});
  writer.Set(3, 9, 2, Cell{214, 1, 0xC, 0x30});  // pattern 3: stored, never named
  const auto fourPatterns = writer.Bytes();
  const auto fourPatterns15 = writer.Bytes15();
  const auto eightChannels = [] {
    auto bytes = MultiChannelModule("8CHN", 8, 3);  // orders 0, 2, 1
    bytes.insert(bytes.end() - 132, 2048, 0);        // a fourth, unnamed pattern
    return bytes;
  }();
  auto plus = [](std::vector<std::uint8_t> bytes, std::size_t tail) {
    bytes.resize(bytes.size() + tail, 0);
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int patterns;
    std::size_t samplesAt;
  } cases[] = {
      {"31 samples, two unnamed patterns", fourPatterns, 4, 1084 + 4 * 1024},
      {"15 samples, two unnamed patterns", fourPatterns15, 4, 600 + 4 * 1024},
      {"8 channels, one unnamed pattern", eightChannels, 4, 1084 + 4 * 2048},
      // A tail that is no whole pattern is something else: the samples start after the named ones.
      {"an odd tail after the named patterns", plus(MultiChannelModule("6CHN", 6, 3), 1000), 3, 1084 + 3 * 1536},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto module = Module::Parse(c.bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->patternCount(), c.patterns);
    EXPECT_EQ(module->bytesMissing(), 0u);
    const auto first = module->sample(1);
    ASSERT_GE(module->sampleData().size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
      ASSERT_EQ(module->sampleData()[first.offset + i], static_cast<std::int8_t>(c.bytes[c.samplesAt + i])) << i;
    if (module->channelCount() == 4) {
      EXPECT_EQ(module->note(3, 9, 2).period, 214);
    }
  }
}

TEST(ModuleParse, RejectsWhatIsNoModule) {
  const auto good = TwoSampleModule().Bytes();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 1000)});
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

TEST(ModuleParse, ReadsEveryChannelCountTheTagsName) {
  const struct {
    const char* tag;
    int channels;
  } cases[] = {{"2CHN", 2},  {"6CHN", 6},  {"8CHN", 8},  {"9CHN", 9},  {"10CH", 10}, {"16CH", 16},
               {"32CH", 32}, {"12CN", 12}, {"32CN", 32}, {"CD61", 6},  {"CD81", 8},  {"OKTA", 8},
               {"OCTA", 8},  {"TDZ2", 2},  {"TDZ3", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Orders 0, 2, 1 name three patterns.
    const auto bytes = MultiChannelModule(c.tag, c.channels, 3);
    std::string why;
    const auto module = Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->channelCount(), c.channels);
    EXPECT_EQ(module->patternCount(), 3);
    EXPECT_EQ(module->bytesMissing(), 0u);
    EXPECT_EQ(module->memoryBytes(), 3u * 64u * 4u * static_cast<unsigned>(c.channels) + 32u + 100u);
    for (int p = 0; p < 3; ++p)
      for (int row : {0, 1, 63})
        for (int ch = 0; ch < c.channels; ++ch) {
          const auto note = module->note(p, row, ch);
          const auto cell = MarkerCell(p, row, ch);
          ASSERT_EQ(note.period, (cell[0] & 0x0F) << 8 | cell[1]) << p << " " << row << " " << ch;
          ASSERT_EQ(note.sample, ch % 31 + 1);
          ASSERT_EQ(note.param, ch);
        }
    // The samples are found after all the patterns.
    EXPECT_EQ(module->sampleData()[32 + 7], sound_test::OneShotRamp(50).data[7]);
  }
}

TEST(ModuleParse, ReadsStartrekkersEightChannelHalves) {
  for (const char* tag : {"FLT8", "EXO8"}) {
    SCOPED_TRACE(tag);
    auto bytes = MultiChannelModule(tag, 8, 3, true);
    // The order list counts 4-channel halves: 0, 4, 2 are patterns 0, 2 and 1.
    bytes[952 + 1] = 4;
    bytes[952 + 2] = 2;
    std::string why;
    const auto module = Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->channelCount(), 8);
    EXPECT_EQ(module->patternCount(), 3);
    EXPECT_EQ(module->order(1), 2);
    EXPECT_EQ(module->order(2), 1);
    EXPECT_EQ(module->bytesMissing(), 0u);
    for (int p = 0; p < 3; ++p)
      for (int row = 0; row < 64; ++row)
        for (int ch = 0; ch < 8; ++ch) {
          const auto note = module->note(p, row, ch);
          ASSERT_EQ(note.period, p * 64 + row + 1) << p << " " << row << " " << ch;
          ASSERT_EQ(note.param, ch) << p << " " << row << " " << ch;
        }
    EXPECT_EQ(module->sampleData()[32 + 7], sound_test::OneShotRamp(50).data[7]);
  }
}

// Digital Tracker's header goes on for four bytes after its tag: the patterns start there.
TEST(ModuleParse, ReadsDigitalTrackersLongerHeader) {
  for (const auto& [tag, channels] : {std::pair{"FA04", 4}, std::pair{"FA06", 6}, std::pair{"FA08", 8}}) {
    SCOPED_TRACE(tag);
    auto bytes = MultiChannelModule(tag, channels, 3);
    bytes.insert(bytes.begin() + 1084, {0x00, 0x00, 0x00, 0x40});
    std::string why;
    const auto module = Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->channelCount(), channels);
    EXPECT_EQ(module->bytesMissing(), 0u);
    for (int row : {0, 1, 63})
      for (int ch = 0; ch < channels; ++ch) ASSERT_EQ(module->note(2, row, ch).period, 2 * 64 + row + 1) << row << " " << ch;
    EXPECT_EQ(module->sampleData()[32 + 7], sound_test::OneShotRamp(50).data[7]);
    // Its header cut short inside those four bytes is no module.
    bytes.resize(1086);
    EXPECT_FALSE(Module::Parse(bytes, &why));
    EXPECT_NE(why.find("too short"), std::string::npos) << why;
  }
}

TEST(ModuleParse, RefusesChannelCountsOutsideTwoToThirtyTwoNamingThem) {
  const struct {
    const char* tag;
    const char* says;
  } cases[] = {{"1CHN", "1-channel"}, {"0CHN", "0-channel"}, {"TDZ1", "1-channel"},
               {"33CH", "33-channel"}, {"99CN", "99-channel"}, {"00CH", "0-channel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string why;
    EXPECT_FALSE(Module::Parse(TwoSampleModule().Bytes(c.tag), &why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_NE(why.find(c.tag), std::string::npos) << why;
  }
}

// Sample headers as real files have them, each read as the reference player reads it.
TEST(ModuleParse, SampleHeadersAsTrackersWroteThem) {
  struct Case {
    const char* what;
    std::uint8_t finetuneByte, volumeByte;
    std::uint16_t repeat, replen;  // as stored, sample 1 being 50 words long
    std::uint8_t finetune, volume;
    std::uint16_t repeatWords, replenWords;
  };
  const Case cases[] = {
      {"plain", 5, 40, 10, 20, 5, 40, 10, 20},
      {"finetune's high nibble set", 0x13, 64, 0, 1, 3, 64, 0, 1},
      {"finetune's high nibble set, negative", 0xFB, 64, 0, 1, 11, 64, 0, 1},
      {"volume 65", 0, 65, 0, 1, 0, 64, 0, 1},
      {"volume 255", 0, 255, 0, 1, 0, 64, 0, 1},
      {"loop start in bytes", 0, 64, 40, 30, 0, 64, 20, 30},
      {"loop start in bytes, loop to the end", 0, 64, 60, 20, 0, 64, 30, 20},
      {"loop start in bytes, odd", 0, 64, 49, 10, 0, 64, 24, 10},
      {"loop end past the sample, in words or bytes", 0, 64, 20, 200, 0, 64, 20, 200},
      {"loop start past the sample, in words or bytes", 0, 64, 120, 10, 0, 64, 120, 10},
      {"loop exactly to the end", 0, 64, 25, 25, 0, 64, 25, 25},
      {"no loop, loop start left behind", 0, 64, 10, 1, 0, 64, 0, 1},
      {"no loop, loop length 0", 0, 64, 10, 0, 0, 64, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleWriter writer;
    writer.AddSample(sound_test::OneShotRamp(50));
    writer.AddSample(sound_test::OneShotRamp(50));
    auto bytes = writer.Bytes();
    bytes[20 + 24] = c.finetuneByte;
    bytes[20 + 25] = c.volumeByte;
    bytes[20 + 26] = static_cast<std::uint8_t>(c.repeat >> 8);
    bytes[20 + 27] = static_cast<std::uint8_t>(c.repeat);
    bytes[20 + 28] = static_cast<std::uint8_t>(c.replen >> 8);
    bytes[20 + 29] = static_cast<std::uint8_t>(c.replen);
    std::string why;
    const auto module = Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    const auto& s = module->sample(1);
    EXPECT_EQ(s.finetune, c.finetune);
    EXPECT_EQ(s.volume, c.volume);
    EXPECT_EQ(s.repeatWords, c.repeatWords);
    EXPECT_EQ(s.replenWords, c.replenWords);
    EXPECT_EQ(s.lengthWords, 50);
    // A loop past its sample reads on into the next (here sample 2, 100 bytes on), past the
    // last one into silence; the block always reaches the furthest loop end.
    const std::size_t loopEnd = c.replenWords > 1 ? 2u * (c.repeatWords + c.replenWords) : 0;
    ASSERT_EQ(module->sampleData().size(), std::max<std::size_t>(200, loopEnd));
    for (std::size_t i = 0; i < 200; ++i)
      ASSERT_EQ(module->sampleData()[i], static_cast<std::int8_t>(bytes[1084 + 1024 + i])) << i;
    for (std::size_t i = 200; i < module->sampleData().size(); ++i) ASSERT_EQ(module->sampleData()[i], 0) << i;
    // Loading takes what the header declares, however far a loop reads.
    EXPECT_EQ(module->memoryBytes(), 1024u + 200u);
    EXPECT_EQ(module->bytesMissing(), 0u);
  }
}

// Files that end early: whatever they hold plays, the rest is empty cells and silent samples.
TEST(ModuleParse, AFileCutShortPlaysWhatItHolds) {
  const auto full = TwoSampleModule().Bytes();  // 1084 + 3 patterns + 32 + 100 sample bytes
  const std::size_t samplesAt = 1084 + 3 * 1024;
  constexpr std::size_t kCell = 1084 + 2 * 1024 + 5 * 16 + 3 * 4;  // pattern 2, row 5, channel 4
  const struct {
    const char* what;
    std::size_t length;
  } cases[] = {
      {"at the end of the header", 1084},
      {"inside the first pattern", 1084 + 100},
      {"inside pattern 2, the note's cell held", kCell + 4},
      {"inside pattern 2, the note's cell cut in two", kCell + 2},
      {"inside pattern 2, the note's cell lost", kCell},
      {"after the patterns", samplesAt},
      {"inside sample 1", samplesAt + 10},
      {"inside sample 2", samplesAt + 32 + 70},
      {"a byte short", full.size() - 1},
      {"whole", full.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.length));
    std::string why;
    const auto module = Module::Parse(cut, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->patternCount(), 3);
    EXPECT_EQ(module->sample(2).lengthWords, 50);  // as declared
    EXPECT_EQ(module->memoryBytes(), 3u * 1024u + 32u + 100u);
    EXPECT_EQ(module->bytesMissing(), full.size() - c.length);
    EXPECT_EQ(module->note(2, 5, 3).period, c.length >= kCell + 2 ? 428 : 0);
    EXPECT_EQ(module->note(2, 5, 3).effect, c.length >= kCell + 4 ? 0xC : 0);
    EXPECT_EQ(module->note(2, 5, 3).param, c.length >= kCell + 4 ? 0x20 : 0);
    ASSERT_EQ(module->sampleData().size(), 32u + 100u);
    for (std::size_t i = 0; i < module->sampleData().size(); ++i) {
      const std::size_t at = samplesAt + i;
      ASSERT_EQ(module->sampleData()[i], at < c.length ? static_cast<std::int8_t>(full[at]) : 0) << i;
    }
  }
}

// The order list's unplayed entries and the file's length, when they disagree on how many
// patterns the file holds.
TEST(ModuleParse, PatternCountFromTheOrderListAndTheFileLength) {
  // Orders 0, 1 (, 2); pattern 1's row 0 holds a note to find it by.
  auto patterns = [](int count) {
    ModuleWriter writer;
    writer.AddSample(sound_test::OneShotRamp(50));
    std::vector<std::uint8_t> orders;
    for (int p = 0; p < count; ++p) orders.push_back(static_cast<std::uint8_t>(p));
    writer.SetOrders(orders);
    writer.Set(1, 0, 0, Cell{428, 1});
    if (count > 2) writer.Set(2, 0, 0, Cell{214, 1});
    return writer.Bytes();
  };
  const auto threePatterns = patterns(3);
  const auto twoPatterns = patterns(2);
  auto withUnplayedEntry = [](std::vector<std::uint8_t> bytes, std::uint8_t pattern) {
    bytes[950] = 2;  // song length: orders 0 and 1 only
    bytes[952 + 5] = pattern;
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int patterns;
    std::size_t missing;
  } cases[] = {
      {"an unplayed entry names pattern 2, the file holds 3", withUnplayedEntry(threePatterns, 2), 3, 0},
      {"an unplayed entry names pattern 2, the file holds exactly 2", withUnplayedEntry(twoPatterns, 2), 2, 0},
      {"an unplayed entry names pattern 9, the file holds exactly 2", withUnplayedEntry(twoPatterns, 9), 2, 0},
      // Not exactly 2 patterns long: the whole order list counts, and the file is cut short.
      {"an unplayed entry names pattern 2, the file holds 2 and a byte",
       [&] {
         auto b = withUnplayedEntry(twoPatterns, 2);
         b.push_back(0);
         return b;
       }(),
       3, 1024 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto module = Module::Parse(c.bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->patternCount(), c.patterns);
    EXPECT_EQ(module->bytesMissing(), c.missing);
    EXPECT_EQ(module->songLength(), 2);
    EXPECT_EQ(module->note(1, 0, 0).period, 428);
    for (int i = 0; i < target::sound::kOrderListSize; ++i) EXPECT_LT(module->order(i), module->patternCount()) << i;
    // The samples are found where the patterns end.
    const std::size_t samplesAt = 1084 + static_cast<std::size_t>(c.patterns) * 1024;
    if (c.missing == 0) {
      EXPECT_EQ(module->sampleData()[7], static_cast<std::int8_t>(c.bytes[samplesAt + 7]));
      EXPECT_EQ(module->sampleData()[7], sound_test::OneShotRamp(50).data[7]);
    }
  }
}

TEST(ModuleParse, RestartPositionAndSoundtrackerTempo) {
  const struct {
    std::uint8_t byte;
    int restart;
  } restarts[] = {{127, 0}, {120, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {255, 0}};
  for (const auto& c : restarts) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    ModuleWriter writer = TwoSampleModule();  // song length 3
    writer.SetRestartByte(c.byte);
    const auto module = Module::Parse(writer.Bytes());
    ASSERT_TRUE(module);
    EXPECT_EQ(module->restartPosition(), c.restart);
    EXPECT_EQ(module->startTimerReload(), 0u);
  }
  // In a 15-sample module the byte is the tempo: 120 the early trackers' fixed one (the default
  // 125 BPM), others up to 220 a CIA timer reload counted down from 240; a higher byte is no
  // tempo, so the header is not taken for a module.
  const struct {
    std::uint8_t byte;
    bool plays;
    std::uint32_t reload;
  } tempos[] = {{120, true, 0},          {0, true, 0},          {127, true, 113 * 122}, {100, true, 140 * 122},
                {1, true, 239 * 122},    {220, true, 20 * 122}, {221, false, 0},        {239, false, 0},
                {240, false, 0},         {255, false, 0}};
  for (const auto& c : tempos) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    ModuleWriter writer;
    writer.AddSample(sound_test::OneShotRamp(10));
    writer.SetRestartByte(c.byte);
    std::string why;
    const auto module = Module::Parse(writer.Bytes15(), &why);
    if (!c.plays) {
      EXPECT_FALSE(module);
      EXPECT_NE(why.find("tempo byte"), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->startTimerReload(), c.reload);
    EXPECT_EQ(module->restartPosition(), 0);
  }
}

TEST(ModuleParse, MemoryIsDeclaredSamplesPlusPatterns) {
  const auto module = Module::Parse(TwoSampleModule().Bytes());
  ASSERT_TRUE(module);
  EXPECT_EQ(module->memoryBytes(), 3u * 1024u + 32u + 100u);
}

}  // namespace
