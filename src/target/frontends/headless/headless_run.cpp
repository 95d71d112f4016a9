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
#include "target/runner/script.h"
#include "target/audio/wav_writer.h"
#include "target/services/kit/kit.h"
#include "target/machine/machine.h"
#include "target/runner/png_writer.h"
#include "target/machine/scanout.h"
#include "target/frontends/video/video_writer.h"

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

// Any file that reads as a stream will do (a pipe: --script <(...)); what fails to read, a
// directory among them, is an input that cannot be read, never an empty script.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
  const bool failed = std::ferror(file) != 0;
  if (failed) why = std::strerror(errno);
  std::fclose(file);
  return !failed;
}

}  // namespace

int RunHeadless(const Options& options, const std::function<void()>& show) {
  HeadlessHost host;
  host.mirrorConsole = true;
  std::vector<Shot> shots = options.shots;
  if (options.scriptPath) {
    std::string text, why;
    if (!ReadWholeFile(*options.scriptPath, text, why)) {
      std::fprintf(stderr, "xmas93: cannot read the script %s: %s\n", options.scriptPath->c_str(), why.c_str());
      return kExitNoInput;
    }
    std::string error;
    auto script = ParseScript(text, error);
    if (!script) {
      std::fprintf(stderr, "xmas93: %s: %s\n", options.scriptPath->c_str(), error.c_str());
      return kExitUsage;
    }
    host.input() = std::move(script->input);
    shots.insert(shots.end(), script->shots.begin(), script->shots.end());
  }
  std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.when < b.when; });

  Machine machine(options.machine, host);
  if (options.tracePath && !machine.trace().OpenFile(*options.tracePath)) {
    std::fprintf(stderr, "xmas93: cannot write the trace %s\n", options.tracePath->c_str());
    return kExitCannotWrite;
  }
  MachineInstallation installed(machine);

  bool shotFailed = false;
  ShotSchedule shotSchedule(std::move(shots), [&](const Shot& shot, const Frame& frame) {
    std::vector<std::uint32_t> argb;
    FrameToArgb(frame, argb);
    const auto scaled = ScaleImage(argb, NativeWidth(frame), NativeHeight(frame), kShotWidth, kShotHeight);
    if (!WritePng(shot.path, kShotWidth, kShotHeight, scaled)) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", shot.path.c_str());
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
      wavPath = *options.videoPath + ".audio-part.wav";
      temporaryWav = true;
    }
  }
  ProgressMeter progress(video != nullptr);
  Frame frame;
  host.onRetrace = [&](Machine& m) {
    shotSchedule.OnRetrace(m);
    if (!video) return;
    TakeFrame(m, frame);
    video->AddFrame(frame);
    progress.Update(m.nowNs());
  };

  // What a listener hears, pulled by emulated time so that it lines up with the frames.
  audio::WavWriter wav;
  if (wavPath) {
    if (!wav.Open(*wavPath, kHostAudioRate, kHostAudioChannels)) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", wavPath->c_str());
      return kExitCannotWrite;
    }
    machine.kit().PullByEmulatedTime([&wav](const std::int16_t* frames, std::size_t n) { wav.Write(frames, n); });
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
  machine.ScanOutLastFrame();
  machine.kit().FlushPull();  // the WAV lasts as long as the run
  machine.kit().Stop();
  if (wavPath) {
    machine.kit().PullByEmulatedTime(nullptr);
    if (!wav.Close()) {
      std::fprintf(stderr, "xmas93: cannot write %s\n", wavPath->c_str());
      if (code == 0) code = kExitCannotWrite;
    }
  }
  machine.console().FlushMirrorIfPending();
  if (!machine.trace().Close()) {
    std::fprintf(stderr, "xmas93: cannot write the trace %s\n", options.tracePath->c_str());
    if (code == 0) code = kExitCannotWrite;
  }
  std::fflush(stdout);
  if (shotFailed && code == 0) code = kExitCannotWrite;
  if (video) {
    progress.Done(machine.nowNs());
    std::string error;
    const bool finished = video->Finish(wavPath, error);
    if (temporaryWav) std::remove(wavPath->c_str());
    if (!finished) {
      std::fprintf(stderr, "xmas93: %s\n", error.c_str());
      if (code == 0) code = kExitCannotWrite;
    }
  }
  return code;
}

}  // namespace target
