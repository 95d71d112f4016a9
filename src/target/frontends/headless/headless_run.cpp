#include "target/frontends/headless/headless_run.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "target/audio/wav_writer.h"
#include "target/frontends/video/video_writer.h"
#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/runner/console/console_overlay.h"
#include "target/runner/output_guard.h"
#include "target/runner/png_writer.h"
#include "target/runner/printable.h"
#include "target/runner/script_file.h"
#include "target/runner/scripted_run.h"
#include "target/runner/stop_signals.h"
#include "target/services/kit/kit.h"

namespace target {
namespace {

// Shots are 4:3-corrected like the window's screenshots: the native image scaled to 1600x1200.
constexpr int kShotWidth = 1600, kShotHeight = 1200;

// Long renders say how far they are: emulated time done and speed against the wall clock.
class ProgressMeter {
 public:
  explicit ProgressMeter(bool enabled)
      : enabled_(enabled), start_(std::chrono::steady_clock::now()), lastReport_(start_) {}
  void Update(Nanoseconds emulated) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReport_ < std::chrono::seconds(1)) return;
    lastReport_ = now;
    Report(emulated, now, "\r");
  }
  void Done(Nanoseconds emulated) {
    if (enabled_) Report(emulated, std::chrono::steady_clock::now(), "\r"), std::fputc('\n', stderr);
  }

 private:
  void Report(Nanoseconds emulated, std::chrono::steady_clock::time_point now, const char* lead) const {
    const double wall = std::chrono::duration<double>(now - start_).count();
    const double seconds = static_cast<double>(emulated) / kNanosecondsPerSecond;
    std::fprintf(stderr, "%svideo: %.1f s of the show in %.1f s (%.0fx real time)", lead, seconds, wall,
                 wall > 0 ? seconds / wall : 0.0);
    std::fflush(stderr);
  }
  bool enabled_;
  std::chrono::steady_clock::time_point start_, lastReport_;
};

// The run's plan: the script (when one is given) and every shot; nullopt with the exit code
// in `code` when the script cannot be read or is not one.
std::optional<RunPlan> ReadPlan(const Options& options, int& code) {
  std::string text, error;
  if (options.scriptPath) {
    if (const ScriptRead read = ReadScriptFile(*options.scriptPath, text, error); read != ScriptRead::kRead) {
      std::fprintf(stderr, "xmas93: cannot read the script %s: %s\n", Printable(*options.scriptPath).c_str(),
                   error.c_str());
      code = read == ScriptRead::kTooLarge ? kExitUsage : kExitNoInput;
      return std::nullopt;
    }
  }
  auto plan = PlanRun(text, options.shots, error);
  if (!plan) {
    std::fprintf(stderr, "xmas93: %s: %s\n", Printable(*options.scriptPath).c_str(), error.c_str());
    code = kExitUsage;
  }
  return plan;
}

// Nullopt when no output of the run would replace one of its inputs; else the message.
std::optional<std::string> OutputClash(const Options& options, const RunPlan& plan) {
  std::vector<std::string> outputs;
  for (const auto& path : {options.tracePath, options.wavPath, options.videoPath})
    if (path) outputs.push_back(*path);
  for (const Shot& shot : plan.shots) outputs.push_back(shot.path);
  return OutputOntoInput(outputs, options.machine, options.scriptPath);
}

}  // namespace

int RunHeadless(const Options& options, const std::function<void()>& show) {
  const StopSignals stopSignals({SIGINT, SIGTERM, SIGHUP}, true);
  int code = 0;
  auto plan = ReadPlan(options, code);
  if (!plan) return code;
  if (const auto clash = OutputClash(options, *plan)) {
    std::fprintf(stderr, "xmas93: %s\n", clash->c_str());
    return kExitUsage;
  }
  bool shotFailed = false;
  Machine* machineOfShots = nullptr;  // the console drawn onto shots reads it
  ScriptedRun run(options.machine, std::move(*plan), [&](const Shot& shot, const Frame& frame) {
    std::vector<std::uint32_t> argb;
    FrameToArgb(frame, argb);
    auto scaled = ScaleImage(argb, NativeWidth(frame), NativeHeight(frame), kShotWidth, kShotHeight);
    if (options.overlay) {
      OverlayLayer layer(kShotWidth, kShotHeight);
      DrawConsole(ReadConsoleView(*machineOfShots, frame, true), layer);
      layer.BlendOnto(scaled.data());
    }
    if (!WritePng(shot.path, kShotWidth, kShotHeight, scaled)) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", Printable(shot.path).c_str());
      RemoveFailedOutput(shot.path);
      shotFailed = true;
    }
  }, options.tracePath);
  if (!run.PowerOn()) return kExitCannotWrite;
  Machine& machine = run.machine();
  machineOfShots = &machine;

  // The video takes every retrace's frame. A container with audio needs the run's WAV: the
  // one asked for with --wav, or a temporary one beside the video. The audio of the run goes
  // to wavPath, whichever it is.
  std::unique_ptr<VideoWriter> video;
  std::optional<std::string> wavPath = options.wavPath;
  bool temporaryWav = false;
  if (options.videoPath) {
    video = std::make_unique<VideoWriter>();
    std::string error;
    if (!video->Open(*options.videoPath, error)) {
      std::fprintf(stderr, "xmas93: %s\n", error.c_str());
      return kExitCannotWrite;
    }
    if (video->wantsAudio() && !wavPath) {
      wavPath = video->TemporaryFile("audio.wav");
      temporaryWav = true;
    }
  }
  ProgressMeter progress(video != nullptr);
  Frame frame;
  std::optional<OverlayLayer> videoOverlay;
  if (video && options.overlay) videoOverlay.emplace(kVideoWidth, kVideoHeight);
  run.onRetrace = [&](Machine& m) {
    // A stop signal ends the run here, unwinding through its usual end: the outputs finished.
    if (const int signal = StopSignals::Pending()) throw ProgramExit{StopSignals::ExitCode(signal)};
    if (!video) return;
    TakeFrame(m, frame);
    if (videoOverlay) DrawConsole(ReadConsoleView(m, frame, true), *videoOverlay);
    video->AddFrame(frame, videoOverlay ? &*videoOverlay : nullptr);
    progress.Update(m.nowNs());
  };

  // What a listener hears, pulled by emulated time so that it lines up with the frames.
  audio::WavWriter wav;
  if (wavPath) {
    if (!wav.Open(*wavPath, kHostAudioRate, kHostAudioChannels)) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", Printable(*wavPath).c_str());
      return kExitCannotWrite;
    }
  }
  // What a machine gives the outputs, from its power-on or, after a seek, from the target on.
  // `from`: the sound before it is the outputs' already (frames are emulated time at 48 kHz).
  std::int64_t framesToSkip = 0;
  auto attach = [&](Machine& m, Nanoseconds from) {
    machineOfShots = &m;
    framesToSkip = static_cast<std::int64_t>(static_cast<__int128>(from) * kHostAudioRate / kNanosecondsPerSecond);
    if (wavPath)
      m.kit().PullByEmulatedTime([&wav, &framesToSkip](const std::int16_t* frames, std::size_t n) {
        const auto skip = static_cast<std::size_t>(std::min<std::int64_t>(framesToSkip, static_cast<std::int64_t>(n)));
        framesToSkip -= static_cast<std::int64_t>(skip);
        if (skip < n) wav.Write(frames + skip * kHostAudioChannels, n - skip);
      });
    if (options.overlay) {
      // The console's music view follows the mixing, which then runs even when nothing keeps it.
      m.kit().WatchMusic(true);
      if (!wavPath) m.kit().PullByEmulatedTime([](const std::int16_t*, std::size_t) {});
    }
  };
  attach(machine, 0);
  // A script's seek: the sound heard until it, then the run from the target on (the machine
  // catching up mixes all the way, for the music to be where it is at the target). The video
  // and the shots go on by themselves once the run is back at the target.
  run.beforeSeek = [](Machine& m) {
    m.kit().FlushPull();
    m.kit().PullByEmulatedTime(nullptr);
  };
  run.onSeekPowerOn = attach;

  code = run.RunShow(show);
  if (const int signal = StopSignals::Pending())
    std::fprintf(stderr, "xmas93: stopped by %s at %.3f s of the show; the outputs hold the run until then\n",
                 SignalName(signal), static_cast<double>(run.machine().nowNs()) / kNanosecondsPerSecond);
  code = run.Finish(code);  // the WAV lasts as long as the run
  if (wavPath && !wav.Close()) {
    std::fprintf(stderr, "xmas93: cannot write %s\n", Printable(*wavPath).c_str());
    RemoveFailedOutput(*wavPath);
    if (code == 0) code = kExitCannotWrite;
  }
  if (std::string why; !ConsoleOutputWritten(run.host().consoleWriteError, why)) {
    std::fprintf(stderr, "xmas93: cannot write the console output to stdout: %s\n", why.c_str());
    if (code == 0) code = kExitCannotWrite;
  }
  if (shotFailed && code == 0) code = kExitCannotWrite;
  if (video) {
    progress.Done(run.machine().nowNs());
    std::string error;
    const bool finished = video->Finish(wavPath, error);
    if (temporaryWav) std::remove(wavPath->c_str());
    if (!finished) {
      std::fprintf(stderr, "xmas93: %s\n", error.c_str());
      RemoveFailedOutput(*options.videoPath);
      if (code == 0) code = kExitCannotWrite;
    }
  }
  return code;
}

}  // namespace target
