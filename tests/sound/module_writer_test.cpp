// The module writer that the composer and the tests share: what it writes reads back through the
// parser field for field, the departures of real files are written as given, and what a field
// cannot hold is refused.
#include <gtest/gtest.h>

#include <stdexcept>

#include "target/sound/mod_module.h"
#include "target/sound/module_writer.h"

namespace {

using target::sound::ModFile;
using target::sound::ModFileLayout;
using target::sound::ModFileSample;
using target::sound::Module;

// Builds a sample of the given byte count for the fixtures below. The loop start and length are in
// 16-bit words, not bytes, and the byte count must be even, since the writer refuses an odd one.
ModFileSample Sample(const std::string& name, std::size_t bytes, std::uint8_t volume, std::uint8_t finetune,
                     std::uint16_t loopStart, std::uint16_t loopLength) {
  ModFileSample s;
  s.name = name;
  // Steps of 7 wrapped to a signed byte: index 3 holds 21, index 19 holds 133 - 256 = -123. No
  // value repeats within 256 bytes, so data read from a wrong offset shows up.
  for (std::size_t i = 0; i < bytes; ++i) s.data.push_back(static_cast<std::int8_t>(i * 7));
  s.volume = volume;
  s.finetune = finetune;
  s.loopStartWords = loopStart;
  s.loopLengthWords = loopLength;
  return s;
}

// Three patterns played out of order, two samples, a cell in each corner of a pattern.
ModFile ThreePatterns(ModFileLayout layout) {
  ModFile f;
  f.layout = layout;
  // The old layout must have an empty tag, or the writer throws.
  f.tag = layout == ModFileLayout::k31Samples ? "M.K." : "";
  f.title = "three patterns";
  f.samples.push_back(Sample("one", 64, 64, 0, 0, 1));
  f.samples.push_back(Sample("two", 100, 40, layout == ModFileLayout::k31Samples ? 5 : 0, 10, 20));
  f.patterns.resize(3);
  f.patterns[2][0] = {856, 1, 0xF, 0x06};
  // Cells are indexed row * 4 + channel, so this is 255, the pattern's last cell: row 63, channel
  // 3.
  f.patterns[2][63 * 4 + 3] = {113, 2, 0xC, 0x20};
  f.patterns[1][5 * 4 + 2] = {0, 0, 0xE, 0xC1};
  // Pattern 2 is played second, so a mix-up of order positions and pattern numbers fails the round
  // trip.
  f.orders = {0, 2, 1};
  return f;
}

TEST(ModuleWriter, WhatItWritesReadsBackThroughTheParser) {
  for (const ModFileLayout layout : {ModFileLayout::k31Samples, ModFileLayout::k15Samples}) {
    const bool old = layout == ModFileLayout::k15Samples;
    SCOPED_TRACE(old ? "15 samples" : "31 samples");
    const ModFile f = ThreePatterns(layout);
    const auto bytes = target::sound::WriteModFile(f);
    // 20 title bytes, 30 per sample slot, 2 for song length and restart, 128 orders, then a 4-byte
    // tag in the new layout only: 20 + 15 * 30 + 130 = 600, or 20 + 31 * 30 + 134 = 1084.
    const std::size_t header = old ? 600 : 1084;
    // A pattern takes 64 rows * 4 channels * 4 bytes = 1024; the samples add 64 + 100 = 164.
    EXPECT_EQ(bytes.size(), header + 3 * 1024 + 164);
    std::string why;
    const auto module = Module::Parse(bytes, &why);
    ASSERT_TRUE(module) << why;
    EXPECT_EQ(module->title(), "three patterns");
    EXPECT_EQ(module->sampleCount(), old ? 15 : 31);
    EXPECT_EQ(module->songLength(), 3);
    EXPECT_EQ(module->order(1), 2);
    EXPECT_EQ(module->patternCount(), 3);
    const auto first = module->note(2, 0, 0);
    EXPECT_EQ(first.period, 856);
    EXPECT_EQ(first.sample, 1);
    EXPECT_EQ(first.effect, 0xF);
    EXPECT_EQ(first.param, 0x06);
    const auto last = module->note(2, 63, 3);
    EXPECT_EQ(last.period, 113);
    EXPECT_EQ(last.sample, 2);
    EXPECT_EQ(last.param, 0x20);
    EXPECT_EQ(module->note(1, 5, 2).param, 0xC1);
    // The parser numbers samples from 1, as cells do, so sample 2 is f.samples[1].
    EXPECT_EQ(module->sample(2).volume, 40);
    EXPECT_EQ(module->sample(2).finetune, old ? 0 : 5);
    // A 15-sample file says 20 bytes, and its trackers played a looped sample from the loop
    // start only: the parser starts the sample there.
    EXPECT_EQ(module->sample(2).repeatWords, old ? 0 : 10);
    EXPECT_EQ(module->sample(2).replenWords, 20);
    EXPECT_EQ(module->sample(2).offset, old ? 64u + 20u : 64u);
    ASSERT_EQ(module->sampleData().size(), 164u);
    // Sample two's bytes begin at 64 in both layouts; only the offset the parser reports moves
    // past the loop start.
    EXPECT_EQ(module->sampleData()[64 + 3], f.samples[1].data[3]);
  }
}

TEST(ModuleWriter, FieldsAreWrittenAsGivenEvenWhereRealFilesDepartFromTheFormat) {
  ModFile f = ThreePatterns(ModFileLayout::k31Samples);
  f.tag = "M&K!";
  f.restart = 0x78;
  f.samples[0].volume = 70;          // above 64
  f.samples[0].finetune = 0x13;      // a high nibble
  f.samples[1].loopStartWords = 40;  // past the sample's 50 words
  f.samples[1].loopLengthWords = 30;
  f.patterns.resize(5);                  // two patterns the order list never names
  f.patterns[4][0] = {428, 0xC8, 0, 0};  // an instrument past the last slot
  const auto bytes = target::sound::WriteModFile(f);
  // The first slot starts at 20, after the title. Within a slot the finetune is at 24, the volume
  // at 25, the loop start at 26 and the loop length at 28, the last two as big-endian words.
  EXPECT_EQ(bytes[20 + 24], 0x13);
  EXPECT_EQ(bytes[20 + 25], 70);
  EXPECT_EQ(bytes[50 + 26] << 8 | bytes[50 + 27], 40);
  EXPECT_EQ(bytes[50 + 28] << 8 | bytes[50 + 29], 30);
  // The 31 slots end at 950, where the song length sits; the restart byte follows it.
  EXPECT_EQ(bytes[951], 0x78);
  EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M&K!");
  ASSERT_EQ(bytes.size(), 1084 + 5 * 1024 + 164u);
  const std::size_t cell = 1084 + 4 * 1024;
  // Period 428 is 0x1AC and the instrument 0xC8, so the first byte is 0xC0 | 0x1. The low nibble 8
  // goes in the third byte, above effect 0.
  EXPECT_EQ(bytes[cell], 0xC1);  // the instrument's high nibble above the period's top bits
  EXPECT_EQ(bytes[cell + 1], 428 & 0xFF);
  EXPECT_EQ(bytes[cell + 2], 0x80);
  EXPECT_EQ(static_cast<std::int8_t>(bytes[1084 + 5 * 1024 + 1]), f.samples[0].data[1]) << "samples follow them";
  // The slots after the last sample: empty, no loop, as trackers leave them.
  const std::size_t third = 20 + 2 * 30;
  for (int i = 0; i < 28; ++i) EXPECT_EQ(bytes[third + static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(bytes[third + 28] << 8 | bytes[third + 29], 1);
}

TEST(ModuleWriter, RefusesWhatAFieldCannotHold) {
  const struct {
    const char* fault;
    void (*spoil)(ModFile&);
  } kCases[] = {
      {"odd sample length", [](ModFile& f) { f.samples[0].data.push_back(1); }},
      {"sample over 128 KiB", [](ModFile& f) { f.samples[0].data.resize(2 * 0x10000); }},
      {"title over 20", [](ModFile& f) { f.title = std::string(21, 't'); }},
      {"name over 22", [](ModFile& f) { f.samples[1].name = std::string(23, 'n'); }},
      {"32 samples", [](ModFile& f) { f.samples.resize(32); }},
      {"16 samples in the old layout",
       [](ModFile& f) {
         // The tag has to go as well, or the throw could come from the tag instead of the
         // sixteenth sample.
         f.layout = ModFileLayout::k15Samples;
         f.tag.clear();
         f.samples.resize(16);
       }},
      {"a tag in the old layout", [](ModFile& f) { f.layout = ModFileLayout::k15Samples; }},
      {"a tag of 3", [](ModFile& f) { f.tag = "M.K"; }},
      {"no orders", [](ModFile& f) { f.orders.clear(); }},
      {"129 orders", [](ModFile& f) { f.orders.assign(129, 0); }},
      {"an order past the patterns", [](ModFile& f) { f.orders.push_back(3); }},
      {"a period over 12 bits", [](ModFile& f) { f.patterns[0][0].period = 0x1000; }},
      {"effect 16", [](ModFile& f) { f.patterns[0][0].effect = 16; }},
  };
  // The unspoiled file must pass first, so that each throw below comes from its own change.
  ASSERT_NO_THROW(target::sound::WriteModFile(ThreePatterns(ModFileLayout::k31Samples)));
  for (const auto& c : kCases) {
    ModFile f = ThreePatterns(ModFileLayout::k31Samples);
    c.spoil(f);
    EXPECT_THROW(target::sound::WriteModFile(f), std::invalid_argument) << c.fault;
  }
}

TEST(ModuleWriter, NotePeriodsAreTheReplayersTable) {
  const struct {
    int note, finetune;
    std::uint16_t period;
  } kCases[] = {{0, 0, 856}, {12, 0, 428}, {35, 0, 113}, {0, 1, 850}, {35, 7, 108}, {0, 8, 907}, {35, 15, 114}};
  for (const auto& c : kCases)
    EXPECT_EQ(target::sound::NotePeriod(c.note, c.finetune), c.period) << c.note << "/" << c.finetune;
  // Periods must fall strictly as notes rise in each finetune row, which catches a wrong entry
  // that the seven spot checks miss.
  for (int f = 0; f < 16; ++f)
    for (int n = 1; n < 36; ++n) EXPECT_LT(target::sound::NotePeriod(n, f), target::sound::NotePeriod(n - 1, f));
  // One step outside each end of both ranges, notes 0 to 35 and finetunes 0 to 15.
  for (const auto& [note, finetune] : {std::pair{36, 0}, std::pair{-1, 0}, std::pair{0, 16}, std::pair{0, -1}})
    EXPECT_THROW(target::sound::NotePeriod(note, finetune), std::invalid_argument);
}

}  // namespace
