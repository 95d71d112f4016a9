// MusicStart's results, what loading costs, and the show's handling of the failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "control/settings.h"
#include "music/music_start.h"
#include "sound/module_writer.h"
#include "support/test_machine.h"
#include "target/services/kit/kit.h"

namespace {

using sound_test::SteadyToneModule;
using testing_support::TestMachine;

constexpr std::uint16_t kLpt1 = 1;

std::vector<std::uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// A module whose one sample is `bytes` long: its memory need is at least that.
std::vector<std::uint8_t> ModuleWithSampleOf(std::size_t bytes) {
  sound_test::ModuleWriter mod;
  sound_test::TestSample big;
  big.data.assign(bytes, 20);
  const int n = mod.AddSample(big);
  mod.Set(0, 0, 0, {sound_test::kPeriodC2, static_cast<std::uint8_t>(n), 0, 0});
  return mod.Bytes();
}

TEST(MusicStartResults, FileProblemsGiveOneAndAGoodModuleZero) {
  const std::vector<std::uint8_t> good = SteadyToneModule();
  const struct {
    const char* what;
    const char* fileName;  // nullptr: no file at all
    std::vector<std::uint8_t> bytes;
    std::uint16_t expected;
  } cases[] = {
      {"no DATA3", nullptr, {}, 1},
      {"a text file named DATA3", "DATA3", Text("This is not music, just a letter to Santa.\r\n"), 1},
      {"an empty DATA3", "DATA3", {}, 1},
      {"a header cut short", "DATA3", {good.begin(), good.begin() + 600}, 1},
      // A file cut short inside its patterns plays what it holds, as players take such files.
      {"a header with its patterns cut short", "DATA3", {good.begin(), good.begin() + 1084 + 100}, 0},
      {"a good module", "DATA3", good, 0},
      {"a good module spelled in lower case", "data3", good, 0},
  };
  for (const auto& c : cases) {
    TestMachine t;
    if (c.fileName) t.dir().Write(c.fileName, c.bytes);
    target::SoundKit& kit = t.machine().kit();
    kit.Volume(255, 255, 255, 255);
    EXPECT_EQ(kit.Start(kLpt1, 22'050, 0, 4, "DATA3"), c.expected) << c.what;
    EXPECT_EQ(kit.playing(), c.expected == 0) << c.what;
    kit.Stop();
  }
}

TEST(MusicStartResults, StartingTwiceGivesTwoAndTheFirstPlaysOn) {
  TestMachine t;
  t.dir().Write("DATA3", SteadyToneModule());
  target::SoundKit& kit = t.machine().kit();
  EXPECT_EQ(kit.Start(kLpt1, 22'050, 0, 4, "DATA3"), 0);
  EXPECT_EQ(kit.Start(7, 11'025, 0, 4, "DATA3"), 2);
  EXPECT_TRUE(kit.playing());
  EXPECT_EQ(kit.deviceRateHz(), 22'050);  // still the first start's device
  kit.Stop();
  EXPECT_FALSE(kit.playing());
  EXPECT_EQ(kit.Start(kLpt1, 22'050, 0, 4, "DATA3"), 0);  // stopped means free to start again
}

TEST(MusicStartResults, ModuleOverTheFreeDosMemoryGivesFour) {
  const std::vector<std::uint8_t> module = ModuleWithSampleOf(100'000);
  const struct {
    std::uint32_t dosMemoryKb;
    std::uint16_t expected;
  } cases[] = {{64, 4}, {97, 4}, {500, 0}};
  for (const auto& c : cases) {
    target::MachineConfig config;
    config.dosMemoryKb = c.dosMemoryKb;
    TestMachine t(config);
    t.dir().Write("DATA3", module);
    EXPECT_EQ(t.machine().kit().Start(kLpt1, 22'050, 0, 4, "DATA3"), c.expected) << c.dosMemoryKb;
    EXPECT_EQ(t.machine().kit().playing(), c.expected == 0) << c.dosMemoryKb;
  }
}

TEST(MusicStartResults, FileLargerThanTheFreeDosMemoryGivesFourWithoutBeingRead) {
  // Sparse files of zeros, no disk used. Read whole, the gibibyte took more than a gibibyte
  // of memory, and the last one's size wrapped to 1 MiB.
  for (const off_t size : {off_t{500} * 1024 + 1, off_t{1} << 30, off_t{4097} << 20}) {
    SCOPED_TRACE(size);
    TestMachine t;
    const int fd = ::open((t.dir().path() / "DATA3").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    const target::Nanoseconds before = t.machine().nowNs();
    EXPECT_EQ(t.machine().kit().Start(kLpt1, 22'050, 0, 4, "DATA3"), 4);
    EXPECT_FALSE(t.machine().kit().playing());
    // Open, size and close: no byte was read.
    EXPECT_EQ(t.machine().nowNs() - before, 3 * target::kFileOperationNs);
  }
}

TEST(MusicStartResults, TheFileSizeItselfMustFitTheFreeDosMemory) {
  // A module file of exactly 64 KB plays in 64 KB; two bytes more do not, although the
  // patterns and samples alone would still fit.
  const std::size_t frame = ModuleWithSampleOf(1000).size() - 1000;
  const std::size_t fits = 64 * 1024 - frame;
  ASSERT_EQ(fits % 2, 0u);
  const struct {
    std::size_t sampleBytes;
    std::uint16_t expected;
  } cases[] = {{fits, 0}, {fits + 2, 4}};
  for (const auto& c : cases) {
    target::MachineConfig config;
    config.dosMemoryKb = 64;
    TestMachine t(config);
    const std::vector<std::uint8_t> module = ModuleWithSampleOf(c.sampleBytes);
    ASSERT_LE(1024 + c.sampleBytes, 64u * 1024);  // its one pattern and its sample fit
    t.dir().Write("DATA3", module);
    EXPECT_EQ(t.machine().kit().Start(kLpt1, 22'050, 0, 4, "DATA3"), c.expected) << module.size();
  }
}

TEST(MusicStartLoading, CostsWhatItsFileOperationsCost) {
  TestMachine t;
  const std::vector<std::uint8_t> module = ModuleWithSampleOf(70'000);
  t.dir().Write("DATA3", module);
  const target::Nanoseconds before = t.machine().nowNs();
  ASSERT_EQ(t.machine().kit().Start(kLpt1, 22'050, 0, 4, "DATA3"), 0);
  const target::Nanoseconds spent = t.machine().nowNs() - before;
  // Open, size, at least one read, close; every byte read.
  const target::Nanoseconds least =
      4 * target::kFileOperationNs + static_cast<target::Nanoseconds>(module.size()) * target::kFileByteNs;
  EXPECT_GE(spent, least);
  EXPECT_LT(spent, least + 10 * target::kFileOperationNs);
}

TEST(MusicStop, DoesNothingWhenNothingPlays) {
  TestMachine t;
  target::SoundKit& kit = t.machine().kit();
  const target::Nanoseconds before = t.machine().nowNs();
  kit.Stop();
  kit.Stop();
  EXPECT_FALSE(kit.playing());
  EXPECT_EQ(t.machine().nowNs(), before);
}

// The show's caller: text mode, one line, exit code 1.
TEST(StartMusicFailures, EachResultShowsItsLineAndEndsWithExitCodeOne) {
  const struct {
    const char* what;
    std::function<void(TestMachine&)> prepare;
    const char* line;
  } cases[] = {
      {"missing module", [](TestMachine&) {}, "Error in music file!"},
      {"already playing",
       [](TestMachine& t) {
         t.dir().Write("DATA3", SteadyToneModule());
         ASSERT_EQ(t.machine().kit().Start(kLpt1, 22'050, 0, 4, "DATA3"), 0);
       },
       "????ERROR????"},
      {"over the memory budget",
       [](TestMachine& t) { t.dir().Write("DATA3", ModuleWithSampleOf(60'000)); },
       "Not enought memory to play muzax!"},
  };
  for (const auto& c : cases) {
    target::MachineConfig config;
    config.dosMemoryKb = 40;
    TestMachine t(config);
    c.prepare(t);
    OutputDevice = kLpt1;
    MixingSpeed = 22'050;
    MusicOn = true;
    ModuleFileName = "DATA3";
    SkipVolumeSlides = 0;
    SongEndMode = 4;
    t.machine().SetMode(target::VideoMode::kGraphics320x200);
    EXPECT_EQ(t.Run([] { StartMusic(); }), 1) << c.what;
    EXPECT_EQ(t.machine().vga().mode(), target::VideoMode::kText80x25) << c.what;
    ASSERT_FALSE(t.consoleLines.empty()) << c.what;
    EXPECT_EQ(t.consoleLines.back(), c.line) << c.what;
  }
}

}  // namespace
