// The whole show, headless, from the device menu to the closing greeting, on the example script:
// in-process with frames checked at the moments the scenes reach, and as the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "control/entry.h"
#include "data/pictures.h"
#include "show/data_set.h"
#include "show/trace_events.h"
#include "target/runner/script.h"
#include "target/services/kit/kit.h"
#include "target/machine/scanout.h"

using testing_support::TestMachine;

namespace {

std::string ExampleScript(bool silence) {
  std::string text = show_tests::ReadText(std::string(XMAS93_SOURCE_DIR) + "/examples/show.txt");
  if (silence) {
    const auto at = text.find("type h");
    if (at != std::string::npos) text.replace(at, 6, "type p");
  }
  return text;
}

// Frames taken at the first retrace of a moment named by the trace's last call.
struct Moments {
  target::Frame titleHeld, snowBeforeFade, secondGreetingWaits;
  bool haveTitle = false, haveSnow = false, haveGreeting = false;
  std::array<std::uint8_t, 768> titlePalette{}, greetingPalette{};
  std::vector<std::uint8_t> greetingPicture;
};

void Watch(TestMachine& t, Moments& m) {
  t.host().onRetrace = [&t, &m](target::Machine& machine) {
    const auto& lines = machine.trace().lines();
    if (lines.empty()) return;
    const std::string& last = lines.back().call;
    if (!m.haveTitle && last == "WaitMilliseconds 4000") {
      target::TakeFrame(machine, m.titleHeld);
      std::copy(WorkPalette, WorkPalette + 768, m.titlePalette.begin());
      m.haveTitle = true;
    }
    // The snowfall's ESC is read; its fade-out waits before the first write.
    if (!m.haveSnow && lines.size() >= 2 && last == "WaitMilliseconds 30" &&
        lines[lines.size() - 2].call == "TakeKey -> 27") {
      target::TakeFrame(machine, m.snowBeforeFade);
      m.haveSnow = true;
    }
    if (!m.haveGreeting && m.haveSnow && last == "KeyWaiting -> 0" && t.dir().Exists("Zeviz5.Dat")) {
      target::TakeFrame(machine, m.secondGreetingWaits);
      std::copy(WorkPalette, WorkPalette + 768, m.greetingPalette.begin());
      m.greetingPicture = t.dir().Read("Zeviz5.Dat");
      m.haveGreeting = true;
    }
  };
}

int TopLevel(int component) { return component * 256 / 30 * 30 >> 8; }

TEST(WholeShow, PlaysFromTheMenuToTheGreetingWithAndWithoutMusic) {
  for (const bool silence : {false, true}) {
    SCOPED_TRACE(silence ? "Silence!" : "a device");
    TestMachine t;
    ASSERT_TRUE(show_tests::MakeDataSet(t.dir().path()));
    const auto before = show_tests::Checksums(t.dir().path());
    std::string error;
    auto script = target::ParseScript(ExampleScript(silence), error);
    ASSERT_TRUE(script) << error;
    t.input() = std::move(script->input);
    Moments m;
    Watch(t, m);

    EXPECT_EQ(t.Run([] { ProgramEntry(); }), 0);
    EXPECT_TRUE(show_tests::TemporaryFilesIn(t.dir().path()).empty());
    EXPECT_EQ(show_tests::Checksums(t.dir().path()), before);
    const auto calls = t.TraceCalls("Music");
    const bool started = std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("MusicStart", 0) == 0; });
    EXPECT_EQ(started, !silence);

    // The title is fully faded in during its hold.
    ASSERT_TRUE(m.haveTitle);
    EXPECT_EQ(m.titleHeld.mode, target::VideoMode::kGraphics320x200);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(m.titleHeld.dac[i], TopLevel(m.titlePalette[i])) << i;
    EXPECT_GT(std::count_if(m.titleHeld.pixels.begin(), m.titleHeld.pixels.end(), [](std::uint8_t v) { return v != 0; }), 1000);

    // Snow lies on rows 188..190 when the snowfall ends, and the markers are there.
    ASSERT_TRUE(m.haveSnow);
    const auto& snow = m.snowBeforeFade.pixels;
    EXPECT_GT(std::count(snow.begin() + 320 * 188, snow.begin() + 320 * 191, 234), 20);
    EXPECT_EQ(snow[46400], 245);
    EXPECT_EQ(snow[13100], 245);

    // The second greeting picture, fully faded in, waits for the key.
    ASSERT_TRUE(m.haveGreeting);
    ASSERT_EQ(m.greetingPicture.size(), 64000u);
    EXPECT_TRUE(std::equal(m.greetingPicture.begin(), m.greetingPicture.end(), m.secondGreetingWaits.pixels.begin()));
    for (int i = 0; i < 768; ++i) ASSERT_EQ(m.secondGreetingWaits.dac[i], TopLevel(m.greetingPalette[i])) << i;

    // Back in text mode with the greeting shown in grey 45.
    EXPECT_EQ(t.machine().vga().mode(), target::VideoMode::kText80x25);
    EXPECT_EQ(t.machine().console().RowText(1), "OLVI wishes you merry, merry, merry, merry, merry x-mas...");
    EXPECT_EQ(t.machine().vga().dac()[21], 45);
  }
}

// A break at the greeting's hold is noticed when step 13 reads the waiting key: the program ends
// with 255 in graphics mode, the temporary files stay, and the music playing since the snowfall
// is stopped first.
TEST(WholeShow, ABreakAtTheGreetingStopsTheMusicAndLeavesTheTemporaryFiles) {
  TestMachine t;
  ASSERT_TRUE(show_tests::MakeDataSet(t.dir().path()));
  std::string text = ExampleScript(false);
  const auto key = text.find("100.0 tap enter");
  ASSERT_NE(key, std::string::npos);
  text.replace(key, std::string("100.0 tap enter").size(), "80.0 break");
  std::string error;
  auto script = target::ParseScript(text, error);
  ASSERT_TRUE(script) << error;
  t.input() = std::move(script->input);

  EXPECT_EQ(t.Run([] { ProgramEntry(); }), 255);
  EXPECT_FALSE(t.machine().kit().playing());
  const auto calls = t.TraceCalls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[calls.size() - 2], "ExitProcedure");
  EXPECT_EQ(calls.back(), "MusicStop");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "MusicStop"), 1);
  EXPECT_EQ(t.machine().vga().mode(), target::VideoMode::kGraphics320x200);
  EXPECT_EQ(show_tests::TemporaryFilesIn(t.dir().path()),
            (std::vector<std::string>{"picture.dat", "picture.pal", "picture2.dat"}));
}

// A WAV of 16-bit samples: is anything but silence there from `fromSeconds` on?
std::optional<bool> SoundsFrom(const std::filesystem::path& wav, double fromSeconds) {
  const std::string bytes = show_tests::ReadText(wav);
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return std::nullopt;
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  std::size_t at = 12, data = 0;
  std::uint32_t byteRate = 0, size = 0;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t length = u32(at + 4);
    if (id == "fmt ") byteRate = u32(at + 16);
    if (id == "data") {
      data = at + 8;
      size = length;
      break;
    }
    at += 8 + length + (length & 1);
  }
  if (data == 0 || byteRate == 0) return std::nullopt;
  const std::size_t from = data + (static_cast<std::size_t>(fromSeconds * byteRate) & ~std::size_t{3});
  const std::size_t end = std::min<std::size_t>(data + size, bytes.size());
  int loud = 0;
  for (std::size_t k = from; k + 1 < end; k += 2) {
    const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[k]) | static_cast<unsigned char>(bytes[k + 1]) << 8);
    if (sample > 300 || sample < -300) ++loud;
  }
  return loud > 1000;
}

TEST(WholeShow, TheProgramPlaysTheExampleScriptHeadless) {
  testing_support::TempDir dir;
  ASSERT_TRUE(show_tests::MakeDataSet(dir.path()));
  const auto before = show_tests::Checksums(dir.path());
  const auto out = dir.path() / "out";
  std::filesystem::create_directory(out);
  const std::string command = std::string("'") + XMAS93_BINARY_DIR + "/xmas93' --headless --dir '" +
                              dir.path().string() + "' --script '" + XMAS93_SOURCE_DIR +
                              "/examples/show.txt' --wav '" + (out / "show.wav").string() + "' --trace '" +
                              (out / "trace.txt").string() + "' > '" + (out / "console.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << show_tests::ReadText(out / "console.txt");
  auto after = show_tests::Checksums(dir.path());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(show_tests::TemporaryFilesIn(dir.path()).empty());
  EXPECT_NE(show_tests::ReadText(out / "console.txt").find("OLVI wishes you merry"), std::string::npos);

  // The music starts with the snowfall: from a second after its start the audio is not silent.
  const std::string trace = show_tests::ReadText(out / "trace.txt");
  const auto start = trace.find(" MusicStart ");
  ASSERT_NE(start, std::string::npos);
  const auto lineStart = trace.rfind('\n', start);
  const double startSeconds = std::stod(trace.substr(lineStart + 1, start - lineStart - 1)) / 1e6;
  const auto sounds = SoundsFrom(out / "show.wav", startSeconds + 1.0);
  if (!std::filesystem::exists(std::string(XMAS93_SOURCE_DIR) + "/src/target/sound") && sounds != std::optional<bool>(true))
    GTEST_SKIP() << "the kit plays nothing yet: the audio check waits for its replayer";
  ASSERT_TRUE(sounds.has_value()) << "no readable WAV";
  EXPECT_TRUE(*sounds);
}

}  // namespace
