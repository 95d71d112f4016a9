#include "target/frontends/headless/headless_run.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "target/frontends/headless/headless_host.h"
#include "target/runner/shot_schedule.h"
#include "target/runner/stop_signals.h"
#include "target/runner/script.h"
#include "target/runner/script_file.h"
#include "target/audio/wav_writer.h"
#include "target/services/kit/kit.h"
#include "target/machine/machine.h"
#include "target/runner/png_writer.h"
#include "target/runner/output_guard.h"
#include "target/runner/printable.h"
#include "target/machine/scanout.h"
#include "target/frontends/video/video_writer.h"
#include "target/runner/console_overlay.h"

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

}  // namespace

int RunHeadless(const Options& options, const std::function<void()>& show) {
  const StopSignals stopSignals({SIGINT, SIGTERM, SIGHUP}, true);
  HeadlessHost host;
  host.mirrorConsole = true;
  std::vector<Shot> shots = options.shots;
  if (options.scriptPath) {
    std::string text, why;
    if (const ScriptRead read = ReadScriptFile(*options.scriptPath, text, why); read != ScriptRead::kRead) {
      std::fprintf(stderr, "xmas93: cannot read the script %s: %s\n", Printable(*options.scriptPath).c_str(), why.c_str());
      return read == ScriptRead::kTooLarge ? kExitUsage : kExitNoInput;
    }
    std::string error;
    auto script = ParseScript(text, error);
    if (!script) {
      std::fprintf(stderr, "xmas93: %s: %s\n", Printable(*options.scriptPath).c_str(), error.c_str());
      return kExitUsage;
    }
    host.input() = std::move(script->input);
    shots.insert(shots.end(), script->shots.begin(), script->shots.end());
  }
  std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.when < b.when; });
  std::vector<std::string> outputs;
  for (const auto& path : {options.tracePath, options.wavPath, options.videoPath})
    if (path) outputs.push_back(*path);
  for (const Shot& shot : shots) outputs.push_back(shot.path);
  if (const auto clash = OutputOntoInput(outputs, options.machine, options.scriptPath)) {
    std::fprintf(stderr, "xmas93: %s\n", clash->c_str());
    return kExitUsage;
  }

  Machine machine(options.machine, host);
  if (options.tracePath && !machine.trace().OpenFile(*options.tracePath)) {
    std::fprintf(stderr, "xmas93: cannot write the trace %s\n", Printable(*options.tracePath).c_str());
    return kExitCannotWrite;
  }
  MachineInstallation installed(machine);

  bool shotFailed = false;
  ShotSchedule shotSchedule(std::move(shots), [&](const Shot& shot, const Frame& frame) {
    std::vector<std::uint32_t> argb;
    FrameToArgb(frame, argb);
    auto scaled = ScaleImage(argb, NativeWidth(frame), NativeHeight(frame), kShotWidth, kShotHeight);
    if (options.overlay) {
      OverlayLayer layer(kShotWidth, kShotHeight);
      DrawConsole(ReadConsoleView(machine, frame, true), layer);
      layer.BlendOnto(scaled.data());
    }
    if (!WritePng(shot.path, kShotWidth, kShotHeight, scaled)) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", Printable(shot.path).c_str());
      RemoveFailedOutput(shot.path);
      shotFailed = true;
    }
  });
  host.onLastFrame = [&](Machine& m) { shotSchedule.OnLastFrame(m); };
  host.hasPendingWork = [&](const Machine&) { return shotSchedule.pending(); };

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
  host.onRetrace = [&](Machine& m) {
    // A stop signal ends the run here, unwinding through its usual end: the outputs finished.
    if (const int signal = StopSignals::Pending()) throw ProgramExit{StopSignals::ExitCode(signal)};
    shotSchedule.OnRetrace(m);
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
    machine.kit().PullByEmulatedTime([&wav](const std::int16_t* frames, std::size_t n) { wav.Write(frames, n); });
  }
  if (options.overlay) {
    // The console's music view follows the mixing, which then runs even when nothing keeps it.
    machine.kit().WatchMusic(true);
    if (!wavPath) machine.kit().PullByEmulatedTime([](const std::int16_t*, std::size_t) {});
  }

  int code = 0;
  try {
    show();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const std::exception& error) {  // as the window does: 70, and the files still closed
    std::fprintf(stderr, "xmas93: internal error: %s\n", error.what());
    code = kExitInternal;
  }
  if (const int signal = StopSignals::Pending())
    std::fprintf(stderr, "xmas93: stopped by %s at %.3f s of the show; the outputs hold the run until then\n",
                 SignalName(signal), static_cast<double>(machine.nowNs()) / kNanosecondsPerSecond);
  machine.ScanOutLastFrame();
  machine.kit().FlushPull();  // the WAV lasts as long as the run
  machine.kit().Stop();
  if (wavPath) {
    machine.kit().PullByEmulatedTime(nullptr);
    if (!wav.Close()) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", Printable(*wavPath).c_str());
      RemoveFailedOutput(*wavPath);
      if (code == 0) code = kExitCannotWrite;
    }
  }
  machine.console().FlushMirrorIfPending();
  if (!machine.trace().Close()) {
    std::fprintf(stderr, "xmas93: cannot write the trace %s\n", Printable(*options.tracePath).c_str());
    RemoveFailedOutput(*options.tracePath);
    if (code == 0) code = kExitCannotWrite;
  }
  if (std::string why; !ConsoleOutputWritten(host.consoleWriteError, why)) {
    std::fprintf(stderr, "xmas93: cannot write the console output to stdout: %s\n", why.c_str());
    if (code == 0) code = kExitCannotWrite;
  }
  if (shotFailed && code == 0) code = kExitCannotWrite;
  if (video) {
    progress.Done(machine.nowNs());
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
