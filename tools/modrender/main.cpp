// modrender: the replayer alone, a module in, a WAV file out, rendered piece by piece straight
// into the file so that memory stays the same for any length.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modrender/background_writer.h"
#include "modrender/render.h"
#include "modrender/wav_file.h"
#include "target/runner/printable.h"

namespace {

// The exit codes of sysexits.h, as xmas93 itself uses them.
constexpr int kExitUsage = 64;
constexpr int kExitBadModule = 65;
constexpr int kExitNoInput = 66;
constexpr int kExitInternal = 70;
constexpr int kExitCannotWrite = 73;
// 128 plus SIGINT's number 2, as a shell reports it; SIGTERM and SIGHUP end with the same code
// here.
constexpr int kExitInterrupted = 130;

// No module comes near this (31 samples of 128 KiB and 128 patterns of 32 channels are 5.1 MB);
// reading stops here so that a wrong file (or an endless pipe) is refused at once.
constexpr std::size_t kMaxModuleBytes = 8u << 20;

// 32,768 frames: a 128 KiB write for stereo, few enough system calls, little memory.
constexpr std::size_t kPieceFrames = 32768;

constexpr const char* kUsage =
    "usage: modrender IN.mod OUT.wav [options]\n"
    "Renders a MOD module (2 to 32 channels) to a 16-bit PCM WAV file with the xmas93 replayer, piece by\n"
    "piece straight into the file (the same memory for any length).\n"
    "  --rate HZ             output rate, 4000..96000 (default 44100)\n"
    "  --seconds S           render S seconds (up to 86400), restarting at the order list's end\n"
    "                        (default: until the order list first ends, at most 20 minutes)\n"
    "  --mono                one channel instead of two\n"
    "  --separation PCT      stereo separation, 0 (mono) .. 100 (default: 100, channels 1 and 4\n"
    "                        hard left, 2 and 3 hard right, and so on: L R R L for each four)\n"
    "  --solo N              channel N (1..32, of those the module has) alone, in its place in\n"
    "                        the stereo field\n"
    "  --interp nearest|linear   resampling (default nearest)\n"
    "  --skip-volume-slides  ignore effect Axy\n"
    "  -h, --help            this text\n"
    "IN may be a pipe, - is stdin. OUT may be a pipe too, - is stdout: its header then gives the\n"
    "length of --seconds, or without it the 20 minutes a render may last at most.\n"
    "A render of more than 4 GiB of samples (6 h 45 min at 44100 Hz stereo) is written as RF64\n"
    "(EBU Tech 3306: a WAV file with 64-bit sizes), which a plain WAV cannot hold; anything\n"
    "shorter is a plain 44-byte-header WAV.\n"
    "While stderr is a terminal the progress is shown there.\n"
    "Exit codes: 0 written, 64 a bad option, 65 not a module this replayer plays, 66 IN cannot\n"
    "be read, 70 an internal error, 73 OUT cannot be written (a partial file is removed),\n"
    "130 interrupted by SIGINT, SIGTERM or SIGHUP (the file holds what was rendered until then).\n";

// A volatile sig_atomic_t is what a handler may portably set. The handler does nothing else; the
// render loop looks at the flag after each piece.
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "modrender: %s\n", message.c_str());
  return code;
}

// Leaves *value alone unless the whole text is a number in range, so a default survives a refusal.
// stoi throws on text without a number and on overflow, and both end in the catch.
bool ParseInt(std::string_view text, int low, int high, int* value) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(std::string(text), &used);
    // stoi stops at the first character that does not fit: for "44100x" used is 5 of 6, and the
    // text is refused.
    if (used != text.size() || v < low || v > high) return false;
    *value = v;
    return true;
  } catch (...) {
    return false;
  }
}

// The whole file, read as a stream so that a pipe works too; nullopt with the reason.
std::optional<std::vector<std::uint8_t>> ReadModule(const std::string& path, std::string* whyNot, bool* tooLarge) {
  // stdin is duplicated so that every path below can close fd without closing stdin itself.
  const int fd = path == "-" ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *whyNot = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // A directory can be opened for reading and only fails at the read, so it is caught here with a
  // clearer reason.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *whyNot = "it is a directory";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  for (;;) {
    const std::size_t at = bytes.size();
    // Looked at before each read, so the buffer grows to at most 64 KiB above the limit. A file of
    // exactly 8 MiB still passes, as its next read returns 0.
    if (at > kMaxModuleBytes) {
      ::close(fd);
      *tooLarge = true;
      *whyNot = "larger than any module can be (more than 8 MiB)";
      return std::nullopt;
    }
    bytes.resize(at + 65536);
    const ssize_t got = ::read(fd, bytes.data() + at, 65536);
    // A signal came before any data: the room just added is taken back, or its zeros would count
    // as part of the module.
    if (got < 0 && errno == EINTR) {
      bytes.resize(at);
      continue;
    }
    // The reason is taken before close, which may change errno.
    if (got < 0) {
      *whyNot = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    // A pipe may give less than was asked for, so the buffer is cut to what came; only a read of 0
    // bytes means the end.
    bytes.resize(at + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  ::close(fd);
  return bytes;
}

// Whole seconds, rounded down: 3,307,500 frames at 44100 Hz are 75 seconds, shown as 1:15, and
// 3725 seconds are shown as 1:02:05. The rate must not be 0; the renderer's is clamped to
// 4000..96000.
std::string Clock(std::uint64_t frames, int rate) {
  const std::uint64_t seconds = frames / static_cast<std::uint64_t>(rate);
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

// One line, rewritten in place, at most ten times a second.
class Progress {
 public:
  Progress(const modrender::Renderer& renderer, int songLength, const std::string& outPath)
      : renderer_(renderer), songLength_(songLength), outPath_(target::Printable(outPath)), shown_(::isatty(STDERR_FILENO) == 1) {}

  void Update(bool last) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // The last update is exempt from the interval, or a short render could end without its closing
    // line.
    if (!last && now - lastShown_ < std::chrono::milliseconds(100)) return;
    lastShown_ = now;
    // This counts frames rendered, not written: the latest piece may still be with the writing
    // thread.
    const std::uint64_t done = renderer_.framesDone();
    std::string line = "modrender: " + Clock(done, renderer_.rate());
    if (renderer_.lengthKnown()) {
      const std::uint64_t total = renderer_.frameLimit();
      // The total can be 0, as 0.00001 seconds at 44100 Hz round to no frame at all; the test
      // keeps that from dividing by zero.
      line += " of " + Clock(total, renderer_.rate()) + " (" + std::to_string(total ? done * 100 / total : 100) + " %)";
    } else if (!last) {
      // Without a length the limit is only an upper bound and a percentage of it would mislead, so
      // the place in the order list is shown, counted from 1.
      line +=
          ", order " + std::to_string(renderer_.replayer().orderPosition() + 1) + " of " + std::to_string(songLength_);
    }
    if (last) line += " into " + outPath_;
    // The carriage return goes back to the start of the line and the escape sequence clears what a
    // longer line left behind. Only the last update ends the line.
    std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    std::fflush(stderr);
  }

 private:
  const modrender::Renderer& renderer_;
  int songLength_;
  std::string outPath_;
  bool shown_;
  std::chrono::steady_clock::time_point lastShown_{};
};

// Whether the module and the WAV are one file: by name, or "-" for a stdin that is that file
// (modrender - song.mod < song.mod), which writing would destroy before it is read.
bool SameFile(const std::string& in, const std::string& out) {
  struct stat si {
  }, so{};
  const bool inKnown = in == "-" ? ::fstat(STDIN_FILENO, &si) == 0 : ::stat(in.c_str(), &si) == 0;
  // Device and inode are compared rather than the names, so that a link or another spelling of the
  // path is recognised. An output that does not exist yet fails its stat and counts as a different
  // file.
  return inKnown && out != "-" && ::stat(out.c_str(), &so) == 0 && si.st_dev == so.st_dev && si.st_ino == so.st_ino;
}

// A file that was started and not finished is no use to anyone; a device or pipe stays.
// Whether a file was removed, so that the message says so only then.
bool RemovePartial(const std::string& path) {
  struct stat st {};
  return path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0;
}

int Run(int argc, char** argv) {
  std::vector<std::string_view> positional;
  modrender::RenderSettings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not see
    // it again. It is nullopt at the end of the list; a value that starts with a dash is taken as
    // it stands.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--rate") {
      const auto v = value();
      if (!v || !ParseInt(*v, 4000, 96000, &settings.replayer.rate))
        return Fail(kExitUsage, "--rate needs a rate 4000..96000 Hz");
    } else if (arg == "--seconds") {
      const auto v = value();
      char* end = nullptr;
      const std::string text(v ? *v : "");
      const double s = std::strtod(text.c_str(), &end);
      // Written as !(s > 0) because strtod also accepts "nan", for which every comparison is
      // false; infinity fails the upper limit.
      if (!v || text.empty() || *end != '\0' || !(s > 0) || s > 24 * 3600)
        return Fail(kExitUsage, "--seconds needs a number of seconds above 0, up to 86400");
      settings.seconds = s;
    } else if (arg == "--mono") {
      settings.mono = true;
    } else if (arg == "--separation") {
      const auto v = value();
      if (!v || !ParseInt(*v, 0, 100, &settings.separationPercent))
        return Fail(kExitUsage, "--separation needs a percentage 0..100");
    } else if (arg == "--solo") {
      const auto v = value();
      if (!v || !ParseInt(*v, 1, target::sound::kMaxChannels, &settings.solo))
        return Fail(kExitUsage, "--solo needs a channel 1.." + std::to_string(target::sound::kMaxChannels));
    } else if (arg == "--interp") {
      const auto v = value();
      // A missing value compares unequal to both words and so ends in the usage error.
      if (v == "nearest") {
        settings.replayer.interpolation = target::sound::Interpolation::kNearest;
      } else if (v == "linear") {
        settings.replayer.interpolation = target::sound::Interpolation::kLinear;
      } else {
        return Fail(kExitUsage, "--interp needs nearest or linear");
      }
    } else if (arg == "--skip-volume-slides") {
      // The size test below lets a lone "-" through as a positional argument, where it stands for
      // stdin or stdout.
      settings.replayer.skipVolumeSlides = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail(kExitUsage, "unknown option " + target::Printable(arg) + " (try --help)");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string in(positional[0]);
  const std::string outPath(positional[1]);
  if (SameFile(in, outPath)) return Fail(kExitUsage, target::Printable(outPath) + " is the module itself: name another file for the WAV");
  if (outPath == "-" && ::isatty(STDOUT_FILENO) == 1)
    return Fail(kExitUsage, "stdout is a terminal: name a file for the WAV, or pipe it on");

  std::string whyNot;
  bool tooLarge = false;
  auto bytes = ReadModule(in, &whyNot, &tooLarge);
  // A file that is too large could be read, so it counts as a bad module (65) and not as missing
  // input (66).
  if (!bytes && tooLarge) return Fail(kExitBadModule, target::Printable(in) + " is not a module this replayer plays: " + whyNot);
  if (!bytes) return Fail(kExitNoInput, "cannot read " + target::Printable(in) + ": " + whyNot);
  const auto module = target::sound::Module::Parse(*bytes, &whyNot);
  bytes.reset();  // the module holds what it needs: the file's bytes would only add to the peak
  if (!module) return Fail(kExitBadModule, target::Printable(in) + " is not a module this replayer plays: " + whyNot);
  // The channel count is known only now; the option itself was checked just against the replayer's
  // maximum. The renderer would ignore a channel the module lacks and play them all. The default 0
  // passes.
  if (settings.solo > module->channelCount())
    return Fail(kExitUsage, "--solo " + std::to_string(settings.solo) + ": " + target::Printable(in) + " has " +
                                std::to_string(module->channelCount()) + " channels");

  // The renderer keeps a reference to the module, which therefore has to outlive it.
  modrender::Renderer renderer(*module, settings);
  const auto frameBytes = 2 * static_cast<std::uint64_t>(renderer.channels());
  modrender::WavFile wav;
  std::string error;
  // The limit settles the format before a sample exists. Without --seconds it is the 20 minutes:
  // at 44100 Hz stereo 52,920,000 frames of 4 bytes, or 211,680,000 bytes.
  if (!wav.Open(outPath, renderer.channels(), renderer.rate(), renderer.frameLimit() * frameBytes, &error))
    return Fail(kExitCannotWrite, "cannot write " + target::Printable(outPath) + ": " + error);

  // Set only once the output is open: until then these signals keep the action they had, and there
  // is no header to complete.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGHUP, OnInterrupt);  // a closed terminal: the file still gets its sizes
  Progress progress(renderer, module->songLength(), outPath);
  const auto channels = static_cast<std::size_t>(renderer.channels());
  // Declared after wav and so destroyed before it: if an exception leaves the loop, the thread is
  // joined while the file object still exists.
  modrender::BackgroundWriter writer(wav, kPieceFrames * channels);
  bool written = true;
  for (;;) {
    // buffer() is asked for anew each time, since Submit swaps the two buffers and the earlier one
    // may be under its write.
    const std::size_t frames = renderer.Next(writer.buffer(), kPieceFrames);
    // After an interrupt the piece just rendered is dropped, while those already submitted are
    // still written.
    if (frames == 0 || gInterrupted) break;
    written = writer.Submit(frames * channels, &error);
    if (!written) break;
    progress.Update(false);
  }
  // After a failed Submit the reason is already in error, and the writer's destructor joins the
  // thread.
  if (written) written = writer.Finish(&error);
  // Close has to come after Finish, because the thread uses wav until then. It is not called after
  // a failed write: that has closed the file, and "not open" would replace the real reason.
  if (!written || !wav.Close(&error)) {
    const bool removed = RemovePartial(outPath);
    return Fail(kExitCannotWrite, "cannot write " + target::Printable(outPath) + ": " + error +
                                      (removed ? " (the partial file is removed)" : ""));
  }
  progress.Update(true);
  // The length comes from the bytes written, since framesDone also counts the piece that was
  // dropped. An interrupt still leaves a complete WAV, only a shorter one.
  if (gInterrupted)
    return Fail(kExitInterrupted,
                "interrupted: " + target::Printable(outPath) + " holds the first " +
                    Clock(wav.dataBytes() / frameBytes, renderer.rate()));
  if (wav.format() == modrender::WavFormat::kRf64)
    std::fprintf(stderr, "modrender: %s is RF64 (more than a plain WAV's 4 GiB)\n", target::Printable(outPath).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Catching here makes sure the stack is unwound, so the writing thread is joined and the file
  // closed, and gives failures such as a lack of memory the exit code 70.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    return Fail(kExitInternal, std::string("internal error: ") + e.what());
  }
}
