// modrender: its WAV layouts, its render in pieces against the whole render, and the program
// itself (build/modrender) with the inputs and outputs users give it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/wav_reading.h"
#include "modrender/background_writer.h"
#include "modrender/render.h"
#include "modrender/wav_file.h"
#include "sound/module_writer.h"
#include "support/test_machine.h"

using testing_support::TempDir;
using testing_support::ReadText;

namespace {

// Reads a little-endian number of up to 8 bytes by starting at its last byte and shifting
// downwards. A field past the end of `b` throws from at(), which fails the test instead of reading
// stray memory.
std::uint64_t Get(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}
// The four bytes have to exist, so callers check the size of `b` first.
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// A module of two patterns (so a few seconds long) with a tone on each channel.
std::vector<std::uint8_t> TwoPatternModule() {
  // Cells are given as pattern, row, channel, then period, sample, effect and parameter. The two
  // patterns make 128 rows, about 15.4 s at the default pace; the timing and progress tests below
  // count on that length.
  sound_test::ModuleWriter writer;
  const int tone = writer.AddSample(sound_test::LoopedSquare(32));
  const int ramp = writer.AddSample(sound_test::OneShotRamp(400));
  writer.Set(0, 0, 0, {428, static_cast<std::uint8_t>(tone), 0, 0});
  writer.Set(0, 16, 1, {320, static_cast<std::uint8_t>(ramp), 0, 0});
  writer.Set(1, 0, 2, {214, static_cast<std::uint8_t>(tone), 0xA, 0x02});
  writer.Set(1, 8, 3, {640, static_cast<std::uint8_t>(tone), 0xC, 0x20});
  writer.SetOrders({0, 1});
  return writer.Bytes();
}

target::sound::Module Parsed(const std::vector<std::uint8_t>& bytes) {
  auto module = target::sound::Module::Parse(bytes);
  // An ASSERT needs a function returning void, so a module that fails to parse is reported by an
  // exception, which the test framework counts as a failure.
  if (!module) throw std::runtime_error("test module does not parse");
  return *module;
}

TEST(ModrenderWav, HeaderLayoutBySize) {
  // At this size the RIFF field is exactly FFFFFFFFh. One byte more no longer fits in 32 bits, so
  // the cases step across the limit one byte at a time.
  constexpr std::uint64_t kRiffMost = 0xFFFFFFFFull - 36;  // the RIFF size field counts 36 + data
  const struct {
    std::uint64_t dataBytes;
    int channels, rate;
    modrender::WavFormat format;
  } kCases[] = {
      {0, 2, 44100, modrender::WavFormat::kRiff},
      {1234, 1, 8000, modrender::WavFormat::kRiff},
      {kRiffMost - 1, 2, 44100, modrender::WavFormat::kRiff},
      {kRiffMost, 2, 48000, modrender::WavFormat::kRiff},
      {kRiffMost + 1, 2, 44100, modrender::WavFormat::kRf64},
      {0x100000000ull, 1, 96000, modrender::WavFormat::kRf64},
      {5'000'000'000ull, 2, 44100, modrender::WavFormat::kRf64},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dataBytes);
    EXPECT_EQ(modrender::FormatFor(c.dataBytes), c.format);
    const auto h = modrender::WavHeader(c.format, c.channels, c.rate, c.dataBytes);
    const bool rf64 = c.format == modrender::WavFormat::kRf64;
    // RF64 puts a ds64 chunk of 8 + 28 bytes before the format chunk, which moves everything after
    // it by 36: 44 becomes 80 and the format chunk starts at 48 instead of 12.
    ASSERT_EQ(h.size(), rf64 ? 80u : 44u);
    EXPECT_EQ(Tag(h, 0), rf64 ? "RF64" : "RIFF");
    EXPECT_EQ(Tag(h, 8), "WAVE");
    const std::size_t fmt = rf64 ? 48 : 12;
    if (rf64) {
      // The 32-bit size fields are filled with ones in RF64, which sends a reader to the 64-bit
      // sizes in ds64.
      EXPECT_EQ(Get(h, 4, 4), 0xFFFFFFFFu);
      EXPECT_EQ(Tag(h, 12), "ds64");
      EXPECT_EQ(Get(h, 16, 4), 28u);
      EXPECT_EQ(Get(h, 20, 8), 72 + c.dataBytes);  // the file's size less 8
      EXPECT_EQ(Get(h, 28, 8), c.dataBytes);
      // Counts frames, not samples: 5,000,000,000 bytes of 16-bit stereo are 1,250,000,000 frames.
      EXPECT_EQ(Get(h, 36, 8), c.dataBytes / (2u * static_cast<unsigned>(c.channels)));
      EXPECT_EQ(Get(h, 44, 4), 0u);
    } else {
      EXPECT_EQ(Get(h, 4, 4), 36 + c.dataBytes);
    }
    EXPECT_EQ(Tag(h, fmt), "fmt ");
    EXPECT_EQ(Get(h, fmt + 4, 4), 16u);
    EXPECT_EQ(Get(h, fmt + 8, 2), 1u);
    EXPECT_EQ(Get(h, fmt + 10, 2), static_cast<unsigned>(c.channels));
    EXPECT_EQ(Get(h, fmt + 12, 4), static_cast<unsigned>(c.rate));
    // Bytes per second, then bytes per frame: 44100 Hz in stereo gives 176400 and 4.
    EXPECT_EQ(Get(h, fmt + 16, 4), static_cast<unsigned>(c.rate * c.channels * 2));
    EXPECT_EQ(Get(h, fmt + 20, 2), static_cast<unsigned>(c.channels * 2));
    EXPECT_EQ(Get(h, fmt + 22, 2), 16u);
    EXPECT_EQ(Tag(h, fmt + 24), "data");
    EXPECT_EQ(Get(h, fmt + 28, 4), rf64 ? 0xFFFFFFFFu : c.dataBytes);
  }
}

TEST(ModrenderWav, FileWrittenInPiecesReadsBackWithItsFinalSizes) {
  TempDir dir;
  const std::string path = (dir.path() / "out.wav").string();
  std::vector<std::int16_t> samples;
  // The ramp climbs past 32767 and wraps in the cast, so the samples cover both signs; the two
  // extremes are added after it.
  for (int i = 0; i < 3001; ++i) samples.push_back(static_cast<std::int16_t>(i * 37 - 30000));
  samples.push_back(-32768);
  samples.push_back(32767);
  modrender::WavFile wav;
  std::string error;
  // The length given to Open is an upper bound in bytes, far above the 6006 written here. Close
  // has to put the real sizes into the header.
  ASSERT_TRUE(wav.Open(path, 1, 22050, 1 << 20, &error)) << error;
  std::size_t at = 0;
  // The pieces add up to the 3003 samples. The empty one must succeed and leave the file as it
  // was.
  for (std::size_t piece : {0u, 1u, 1000u, 2002u}) {
    ASSERT_TRUE(wav.Write(samples.data() + at, piece, &error)) << error;
    at += piece;
  }
  ASSERT_EQ(at, samples.size());
  ASSERT_TRUE(wav.Close(&error)) << error;
  EXPECT_EQ(wav.format(), modrender::WavFormat::kRiff);
  const auto read = kit_testing::ReadWavFile(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->rateHz, 22050);
  EXPECT_EQ(read->channels, 1);
  EXPECT_EQ(read->samples, samples);
}

// A render that may pass 4 GiB is laid out as RF64 from the start: its sizes are then right
// for however much it holds in the end.
TEST(ModrenderWav, FileOpenedForMoreThanFourGibIsRf64WithTheSizesItHolds) {
  TempDir dir;
  const std::string path = (dir.path() / "long.wav").string();
  const std::vector<std::int16_t> samples = {1, -2, 3, -4, 5, -6};
  modrender::WavFile wav;
  std::string error;
  // Only the announced length chooses the layout. The 12 bytes that follow would fit a RIFF file
  // easily, yet the header stays RF64 and Close corrects its sizes to 12.
  ASSERT_TRUE(wav.Open(path, 2, 44100, 6'000'000'000ull, &error)) << error;
  ASSERT_TRUE(wav.Write(samples.data(), samples.size(), &error)) << error;
  ASSERT_TRUE(wav.Close(&error)) << error;
  const auto bytes = dir.Read("long.wav");
  ASSERT_EQ(bytes.size(), 80u + 12u);
  const auto header = modrender::WavHeader(modrender::WavFormat::kRf64, 2, 44100, 12);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  EXPECT_EQ(Get(bytes, 20, 8), bytes.size() - 8);
  for (std::size_t i = 0; i < samples.size(); ++i)
    EXPECT_EQ(static_cast<std::int16_t>(Get(bytes, 80 + 2 * i, 2)), samples[i]);
}

TEST(ModrenderWav, MoreSamplesThanOpenedForAreRefused) {
  TempDir dir;
  modrender::WavFile wav;
  std::string error;
  const std::vector<std::int16_t> samples(8, 7);
  // The bound of 8 is in bytes, so four 16-bit samples fill it exactly and a single further sample
  // has to fail with a message.
  ASSERT_TRUE(wav.Open((dir.path() / "x.wav").string(), 2, 44100, 8, &error));
  EXPECT_TRUE(wav.Write(samples.data(), 4, &error));
  EXPECT_FALSE(wav.Write(samples.data(), 1, &error));
  EXPECT_FALSE(error.empty());
}

// The writing thread takes the two buffers in turn: each piece lands in the file once, in
// order, although the next one is being filled while it is written.
TEST(ModrenderBackgroundWriter, PiecesLandInOrderWhileTheNextIsFilled) {
  TempDir dir;
  const std::string path = (dir.path() / "out.wav").string();
  modrender::WavFile wav;
  std::string error;
  ASSERT_TRUE(wav.Open(path, 2, 44100, 1 << 24, &error)) << error;
  std::vector<std::int16_t> expected;
  {
    modrender::BackgroundWriter writer(wav, 4096);
    for (int piece = 0; piece < 300; ++piece) {
      // The remainder is taken of piece * 7, so lengths go up and down in whole stereo frames. The
      // longest is 2 * 2045 = 4090 samples, within the writer's 4096.
      const std::size_t count = 2 * static_cast<std::size_t>(1 + piece * 7 % 2048);
      for (std::size_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::int16_t>(piece * 101 + static_cast<int>(i));
        // buffer() is asked again for every sample because Submit hands the filled buffer to the
        // thread and the other one takes its place. A pointer kept across Submit would write into
        // the piece being saved.
        writer.buffer()[i] = v;
        expected.push_back(v);
      }
      ASSERT_TRUE(writer.Submit(count, &error)) << error;
    }
    // Finish waits for the last piece and the scope then ends the writer, so the thread no longer
    // uses `wav` when it is closed.
    ASSERT_TRUE(writer.Finish(&error)) << error;
  }
  ASSERT_TRUE(wav.Close(&error)) << error;
  const auto read = kit_testing::ReadWavFile(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->samples, expected);
}

TEST(ModrenderBackgroundWriter, AFailedWriteIsReportedAndEndsTheWriting) {
  modrender::WavFile wav;
  std::string error;
  // On Linux /dev/full opens normally and fails every write with "no space left", which gives a
  // disk error without filling a disk.
  ASSERT_TRUE(wav.Open("/dev/full", 2, 44100, 1 << 30, &error)) << error;
  modrender::BackgroundWriter writer(wav, 65536);
  bool submitted = true;
  // The write happens on the other thread, so its failure may only be seen by a later Submit. The
  // 100 pieces come to about 13 MB, well under the announced 1 GiB, so the length limit cannot be
  // what fails.
  for (int piece = 0; piece < 100 && submitted; ++piece) {
    std::fill_n(writer.buffer(), 65536, std::int16_t{5});
    submitted = writer.Submit(65536, &error);
  }
  // The failure may surface in Submit or, at the latest, in Finish; either is accepted, since the
  // timing of the threads decides. Finish must go on failing when it is called again.
  EXPECT_FALSE(submitted && writer.Finish(&error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_FALSE(writer.Finish(&error));
}

// Whatever pieces a caller asks for, the render is the same: the song's end is found on the
// same frame.
TEST(ModrenderRender, PiecesOfAnySizeMakeTheWholeRender) {
  // Every case is rendered once whole and then in pieces, and the two must agree sample for
  // sample. The default settings play to the song's end; the others vary channels, length and
  // rate.
  const auto module = Parsed(TwoPatternModule());
  struct Case {
    const char* name;
    modrender::RenderSettings settings;
  };
  std::vector<Case> cases(4);
  cases[0].name = "until the end";
  cases[1].name = "mono until the end";
  cases[1].settings.mono = true;
  cases[2].name = "3.3 s, restarting";
  cases[2].settings.seconds = 3.3;
  cases[3].name = "solo 3 at 11025 Hz";
  cases[3].settings.solo = 3;
  cases[3].settings.replayer.rate = 11025;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int16_t> whole = modrender::Render(module, c.settings);
    ASSERT_GT(whole.size(), 44100u);
    // Sizes of one frame, sizes that do not divide evenly into 1024, and one far larger than that,
    // so that piece borders fall at many places within the replayer's steps.
    for (std::size_t piece : {1u, 333u, 1024u, 5000u, 65536u}) {
      SCOPED_TRACE(piece);
      modrender::Renderer renderer(module, c.settings);
      const auto channels = static_cast<std::size_t>(renderer.channels());
      std::vector<std::int16_t> joined, buffer(piece * channels);
      // Next returns the frames it made and 0 once the render is over. The last piece may be
      // short, so only that many frames are taken from the buffer.
      while (const std::size_t frames = renderer.Next(buffer.data(), piece)) {
        ASSERT_LE(frames, piece);
        joined.insert(joined.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(frames * channels));
      }
      EXPECT_TRUE(renderer.finished());
      // Frames are counted once whatever the number of channels, while `joined` holds one value
      // per channel.
      EXPECT_EQ(renderer.framesDone() * channels, joined.size());
      EXPECT_EQ(joined, whole);
    }
  }
}

TEST(ModrenderRender, TheLimitIsExactWithSecondsAndABoundUntilTheEnd) {
  const auto module = Parsed(TwoPatternModule());
  modrender::RenderSettings timed;
  timed.seconds = 2.5;
  timed.replayer.rate = 8000;
  modrender::Renderer exact(module, timed);
  EXPECT_TRUE(exact.lengthKnown());
  // 2.5 s at 8000 Hz is 20000 frames, and the default stereo render holds two samples for each.
  EXPECT_EQ(exact.frameLimit(), 20000u);
  EXPECT_EQ(modrender::Render(module, timed).size(), 2u * 20000u);

  modrender::RenderSettings untilEnd;
  untilEnd.replayer.rate = 8000;
  modrender::Renderer bounded(module, untilEnd);
  EXPECT_FALSE(bounded.lengthKnown());
  // Until the end is found only an upper bound can be given: 20 minutes, or 9,600,000 frames at
  // this rate.
  EXPECT_EQ(bounded.frameLimit(), 20u * 60u * 8000u);
  const std::size_t frames = modrender::Render(module, untilEnd).size() / 2;
  EXPECT_LT(frames, bounded.frameLimit());
  // Two patterns at speed 6, 125 BPM: 128 rows of 6 ticks of 20 ms (960 frames a row, to
  // within the timer's rounding), the end found within a step of 1024 frames.
  EXPECT_GE(frames, 128u * 960u * 999u / 1000u);
  // The expected length is 122880 frames. The timer may be off by a thousandth either way, and the
  // end may be noticed up to one step late, so only the upper limit gets the extra 1024.
  EXPECT_LT(frames, 128u * 960u * 1001u / 1000u + 1024u);
}

// --- The program --------------------------------------------------------------------------

const std::string kBinary = std::string(XMAS93_BINARY_DIR) + "/modrender";

using RunResult = testing_support::CommandResult;

// `arguments` go through the shell as they are (so they may redirect stdin).
RunResult RunModrender(const TempDir& dir, const std::string& arguments) {
  // Commands run inside the temporary directory, so the tests use bare file names. Only the
  // program's path is quoted; a test that needs quotes around an argument writes them itself.
  return testing_support::RunInDirectory(dir.path(), "'" + kBinary + "' " + arguments);
}

class ModrenderProgram : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing program gives this
    // one message instead of a string of failed commands.
    if (!std::filesystem::exists(kBinary)) GTEST_FAIL() << "build/modrender has to be built first";
    dir_.Write("song.mod", TwoPatternModule());
  }
  TempDir dir_;
};

TEST_F(ModrenderProgram, WritesTheRenderAsAWavAndSaysNothingWhenStderrIsNoTerminal) {
  // The same module by name, through /dev/stdin and as "-" must give the same WAV. The later
  // rounds also write over the out.wav that the earlier ones left.
  for (const std::string& input :
       {std::string("song.mod"), std::string("/dev/stdin < song.mod"), std::string("- < song.mod")}) {
    SCOPED_TRACE(input);
    const auto r = RunModrender(dir_, input + " out.wav --rate 22050");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    modrender::RenderSettings settings;
    settings.replayer.rate = 22050;
    const auto wav = kit_testing::ReadWavFile(dir_.path() / "out.wav");
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->rateHz, 22050);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->samples, modrender::Render(Parsed(TwoPatternModule()), settings));
  }
}

// Into a pipe the header cannot be rewritten at the end: it gives the length asked for, or the
// longest a render may run, and the samples follow as ever.
TEST_F(ModrenderProgram, WritesIntoAPipeWithTheLengthItKnowsBeforehand) {
  const struct {
    const char* options;
    std::optional<double> seconds;
    // Frames the header must promise: 110250 for 2.5 s, or 52,920,000 for the 20-minute bound. At
    // 4 bytes a frame, even the latter fits a RIFF header.
    std::uint64_t headerFrames;
  } kCases[] = {{"--seconds 2.5", 2.5, 2 * 44100 + 22050}, {"", std::nullopt, 20 * 60 * 44100}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    // A pipeline returns the status of its last command, here cat, so the program's own exit code
    // is saved to a file inside the braces.
    const std::string command = "cd '" + dir_.path().string() + "' && { '" + kBinary + "' song.mod - " + c.options +
                                " 2> stderr.txt; echo $? > code.txt; } | cat > piped.wav";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(dir_.path() / "code.txt"), "0\n");
    EXPECT_EQ(ReadText(dir_.path() / "stderr.txt"), "");
    const auto bytes = dir_.Read("piped.wav");
    ASSERT_GE(bytes.size(), 44u);
    const auto header = modrender::WavHeader(modrender::WavFormat::kRiff, 2, 44100, 4 * c.headerFrames);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    modrender::RenderSettings settings;
    settings.seconds = c.seconds;
    const auto pcm = modrender::Render(Parsed(TwoPatternModule()), settings);
    // Without --seconds the stream ends with the song, long before the length in the header, so
    // the size is checked against the render and not against the header.
    ASSERT_EQ(bytes.size(), 44 + 2 * pcm.size());
    std::vector<std::int16_t> piped;
    for (std::size_t at = 44; at < bytes.size(); at += 2) piped.push_back(static_cast<std::int16_t>(Get(bytes, at, 2)));
    EXPECT_EQ(piped, pcm);
  }
}

// `script` runs it on a pseudo-terminal of its own and copies what it shows to stdout.
TEST_F(ModrenderProgram, ShowsItsProgressWhenStderrIsATerminal) {
  const struct {
    const char* options;
    const char* last;
  } kCases[] = {
      {"--seconds 30", "modrender: 0:30 of 0:30 (100 %) into out.wav\033[K"},
      {"", "modrender: 0:15 into out.wav\033[K"},  // 128 rows of 120 ms
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    // The -e option makes `script` return the program's exit status, and the session log goes to
    // /dev/null because stdout already has a copy.
    const std::string command = "cd '" + dir_.path().string() + "' && script -qec \"'" + kBinary +
                                "' song.mod out.wav " + c.options + "\" /dev/null > terminal.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string shown = ReadText(dir_.path() / "terminal.txt");
    // Each update starts with a carriage return and clears the rest of the line, so it overwrites
    // the one before. Only the final state is looked for, since how many updates come before it
    // depends on the machine's speed.
    EXPECT_NE(shown.find(std::string("\r") + c.last), std::string::npos) << shown;
    EXPECT_TRUE(kit_testing::ReadWavFile(dir_.path() / "out.wav").has_value());
  }
}

TEST_F(ModrenderProgram, RefusesToWriteTheWavOntoATerminal) {
  const std::string command =
      "cd '" + dir_.path().string() + "' && script -qec \"'" + kBinary + "' song.mod -\" /dev/null > terminal.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 64);
  const std::string shown = ReadText(dir_.path() / "terminal.txt");
  EXPECT_NE(shown.find("modrender: stdout is a terminal"), std::string::npos) << shown;
  // The refusal has to come before the first byte of the WAV, or the terminal would already have
  // received binary data.
  EXPECT_EQ(shown.find("RIFF"), std::string::npos);
}

TEST_F(ModrenderProgram, RefusesWhatItCannotReadOrWriteWithItsReasonAndExitCode) {
  dir_.Write("noise.mod", std::vector<std::uint8_t>(3000, 0xEE));
  std::filesystem::create_directory(dir_.path() / "folder");
  // Exit codes tell the failures apart: 64 for the command line, 65 for a file that is no module,
  // 66 for unreadable input and 73 for unwritable output. Solo 33 is outside the option's range,
  // whereas solo 5 is in range and fails only against this module's four channels.
  const struct {
    const char* arguments;
    int code;
    const char* says;
  } kCases[] = {
      {"", 64, "usage: modrender"},
      {"song.mod", 64, "usage: modrender"},
      {"song.mod out.wav --rate 100", 64, "--rate needs"},
      {"song.mod out.wav --seconds 0", 64, "--seconds needs"},
      {"song.mod out.wav --solo 33", 64, "--solo needs a channel 1..32"},
      {"song.mod out.wav --solo 5", 64, "--solo 5: song.mod has 4 channels"},
      {"song.mod out.wav --loud", 64, "unknown option --loud"},
      {"song.mod song.mod", 64, "is the module itself"},
      {"missing.mod out.wav", 66, "cannot read missing.mod: No such file or directory"},
      {"folder out.wav", 66, "cannot read folder: it is a directory"},
      {"noise.mod out.wav", 65, "noise.mod is not a module this replayer plays: "},
      {"song.mod folder", 73, "cannot write folder: "},
      {"song.mod nowhere/out.wav", 73, "cannot write nowhere/out.wav: cannot create it: No such file or directory"},
      {"song.mod /dev/full", 73, "cannot write /dev/full: cannot write it: No space left on device"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    const auto r = RunModrender(dir_, c.arguments);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The C++ runtime prints this word when an exception escapes main, so its absence shows that
    // the error was handled.
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    // A refused run must leave no output file, not even an empty one.
    EXPECT_FALSE(dir_.Exists("out.wav"));
  }
  // One case names the module as its own output; the bytes must have survived that.
  EXPECT_EQ(dir_.Read("song.mod"), TwoPatternModule());
}

// Hostile arguments: what the messages say, and that nothing of the user's is lost.
TEST_F(ModrenderProgram, MessagesEscapeControlBytesAndClaimNoRemovalThatDidNotHappen) {
  const struct {
    const char* arguments;
    int code;
    const char* says;  // the whole of stderr
  } kCases[] = {
      {"song.mod out.wav '--\x1b[31mred'", 64, "modrender: unknown option --\\x1B[31mred (try --help)\n"},
      {"'\x1b]0;t\x07.mod' out.wav", 66, "modrender: cannot read \\x1B]0;t\\x07.mod: No such file or directory\n"},
      {"song.mod '\x1b[2J/x.wav'", 73,
       "modrender: cannot write \\x1B[2J/x.wav: cannot create it: No such file or directory\n"},
      {"song.mod /dev/full", 73, "modrender: cannot write /dev/full: cannot write it: No space left on device\n"},
      {"- song.mod < song.mod", 64, "modrender: song.mod is the module itself: name another file for the WAV\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    const auto r = RunModrender(dir_, c.arguments);
    EXPECT_EQ(r.code, c.code);
    // The whole of stderr is compared, so a raw control byte or an added sentence, such as one
    // saying that /dev/full was removed, would fail. The last case reads the module from stdin,
    // where the clash with the output cannot be seen from the input's name.
    EXPECT_EQ(r.err, c.says);
  }
  EXPECT_EQ(dir_.Read("song.mod"), TwoPatternModule());
}

// A hang-up (the terminal closed) ends the render as an interrupt does: the header then gives
// the sizes the file holds, not the 0 bytes it was opened with.
TEST_F(ModrenderProgram, AHangUpLeavesAWavWhoseHeaderMatchesItsSamples) {
  for (const char* signal : {"HUP", "TERM"}) {
    SCOPED_TRACE(signal);
    // The signal is sent only once the file has content, so it arrives in the middle of the
    // render. 20000 s is long enough to be still running, yet at about 3.5 GB it stays below the
    // RF64 limit, which keeps the size fields at bytes 4 and 40.
    const std::string command = "cd '" + dir_.path().string() + "' && { '" + kBinary +
                                "' song.mod long.wav --seconds 20000 2> stderr.txt & pid=$!; "
                                "while [ ! -s long.wav ]; do sleep 0.01; done; sleep 0.1; kill -" +
                                signal + " $pid; wait $pid; echo $? > code.txt; }";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Both signals end with the code of an interrupt, 128 + 2, rather than 129 or 143, the codes
    // for a process killed by them.
    EXPECT_EQ(ReadText(dir_.path() / "code.txt"), "130\n");
    EXPECT_NE(ReadText(dir_.path() / "stderr.txt").find("interrupted: long.wav holds the first"), std::string::npos);
    const auto bytes = dir_.Read("long.wav");
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(Get(bytes, 40, 4), bytes.size() - 44);  // the data chunk's size
    EXPECT_EQ(Get(bytes, 4, 4), bytes.size() - 8);
  }
}

TEST_F(ModrenderProgram, ABadModuleIsRefusedWithTheLoadersReason) {
  std::vector<std::uint8_t> bytes = TwoPatternModule();
  std::string loaderSays;
  bytes.resize(600);  // inside the sample records
  // The loader is asked directly about the same bytes, so the program's message is checked against
  // its actual reason and the test need not repeat the wording.
  ASSERT_FALSE(target::sound::Module::Parse(bytes, &loaderSays).has_value());
  dir_.Write("cut.mod", bytes);
  const auto r = RunModrender(dir_, "cut.mod out.wav");
  EXPECT_EQ(r.code, 65);
  EXPECT_EQ(r.err, "modrender: cut.mod is not a module this replayer plays: " + loaderSays + "\n");
}

// An eight-channel module renders, any of its channels alone; a channel it lacks is refused.
TEST_F(ModrenderProgram, RendersEveryChannelOfAWideModuleAndRefusesASoloOfOneItLacks) {
  sound_test::ModuleWriter writer;
  writer.SetChannelCount(8);
  const int square = writer.AddSample(sound_test::LoopedSquare(8));
  // Each channel gets a note of its own, so a solo that picked the wrong channel would not match
  // the expected samples by chance.
  for (int c = 0; c < 8; ++c)
    writer.Set(0, 0, c, {target::sound::NotePeriod(c), static_cast<std::uint8_t>(square), 0, 0});
  const auto bytes = writer.Bytes("8CHN");
  dir_.Write("wide.mod", bytes);
  const target::sound::Module module = Parsed(bytes);
  // Solo 0 stands for all channels: the option is then left off the command line, and the settings
  // hold 0.
  for (const int solo : {0, 7}) {
    SCOPED_TRACE(solo);
    const auto r = RunModrender(dir_, "wide.mod out.wav --seconds 0.5" + (solo ? " --solo " + std::to_string(solo) : ""));
    ASSERT_EQ(r.code, 0) << r.err;
    modrender::RenderSettings settings;
    settings.seconds = 0.5;
    settings.solo = solo;
    const auto wav = kit_testing::ReadWavFile(dir_.path() / "out.wav");
    ASSERT_TRUE(wav.has_value());
    const auto expected = modrender::Render(module, settings);
    EXPECT_EQ(wav->samples, expected);
    // Channel 7 is the third of its group of four: right only.
    long long left = 0, right = 0;
    // Samples alternate left and right, so each side's loudness is summed separately. A solo of
    // channel 7 must leave the left at exactly 0, while the full mix must be heard on both sides.
    for (std::size_t i = 0; i < expected.size(); i += 2) left += std::abs(expected[i]), right += std::abs(expected[i + 1]);
    EXPECT_GT(right, 100000);
    if (solo) EXPECT_EQ(left, 0);
    else EXPECT_GT(left, 100000);
  }
  // 9 is within the 1..32 that the option allows, so the refusal depends on the channel count read
  // from the module.
  const auto r = RunModrender(dir_, "wide.mod out.wav --solo 9");
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err, "modrender: --solo 9: wide.mod has 8 channels\n");
}

TEST_F(ModrenderProgram, AFileLargerThanAnyModuleIsRefusedWithoutReadingItAll) {
  // /dev/zero never ends, so the test finishes only if reading stops at a size limit. The result
  // counts as "not a module" (65), not as unreadable input (66).
  const auto r = RunModrender(dir_, "/dev/zero out.wav");
  EXPECT_EQ(r.code, 65);
  EXPECT_NE(r.err.find("larger than any module can be"), std::string::npos) << r.err;
}

TEST_F(ModrenderProgram, HelpNamesTheOutputFormatsAndExitCodes) {
  for (const char* option : {"--help", "-h"}) {
    const auto r = RunModrender(dir_, option);
    EXPECT_EQ(r.code, 0);
    // Help that was asked for goes to stdout with exit code 0, unlike the usage message for a
    // wrong command line, which goes to stderr with 64.
    for (const char* text : {"usage: modrender IN.mod OUT.wav", "RF64", "4 GiB", "65 not a module", "66 IN cannot",
                             "73 OUT cannot be written"})
      EXPECT_NE(r.out.find(text), std::string::npos) << option << " lacks " << text;
  }
}

}  // namespace
