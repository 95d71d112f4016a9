#include "target/frontends/window/window_run.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "target/services/kit/kit.h"
#include "target/machine/machine.h"
#include "target/runner/abrupt_end.h"
#include "target/runner/output_guard.h"
#include "target/runner/stop_signals.h"
#include "target/runner/printable.h"
#include "target/frontends/video/live_recorder.h"
#include "target/frontends/window/audio_output.h"
#include "target/frontends/window/frame_presenter.h"
#include "target/frontends/window/key_hint.h"
#include "target/frontends/window/screenshot.h"
#include "target/frontends/window/sdl_drivers.h"
#include "target/frontends/window/sdl_keys.h"
#include "target/frontends/window/surface_presenter.h"
#include "target/frontends/window/window_host.h"
#include "target/frontends/window/window_settings.h"
#include "target/runner/settings_file.h"
#include "target/frontends/window/x11_window.h"
#include "target/runner/console/console_overlay.h"
#include "target/runner/console/console_session.h"
#include "target/runner/key_router.h"
#include "target/runner/live_run.h"

namespace target {
namespace {

constexpr int kDefaultWidth = 1280, kDefaultHeight = 960;
constexpr int kScaleUnitWidth = 320, kScaleUnitHeight = 240;  // --scale N: N times this

[[nodiscard]] int NoDisplay(const char* what) {
  std::fprintf(stderr, "xmas93: no display available (%s: %s); try --headless\n", what, SDL_GetError());
  return kExitNoDisplay;
}

constexpr int kExitClosed = 255;  // as a break request
// How long a closed window waits for the show to notice: its next call into the machine comes
// within a frame or so, unless the thread is blocked in the host.
constexpr auto kShowEndGrace = std::chrono::seconds(1);

bool WaitUntil(const std::atomic<bool>& flag, std::chrono::steady_clock::duration limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

const char* Environment(const char* name) { return std::getenv(name); }

// Starts SDL's video on the first driver that shows a window, or says in one line why none does.
bool InitVideo() {
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "xmas93: cannot start SDL (%s)\n", SDL_GetError());
    return false;
  }
  std::string lastError;
  for (const std::string& driver : VideoDriversToTry(Environment)) {
    // A hint of the viewer's own (the environment variable) outranks this one.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      lastError = SDL_GetError();
      continue;
    }
    if (ShowsAWindow(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  std::fprintf(stderr, "xmas93: no display available (%s); try --headless\n",
               NoDisplayReason(Environment, lastError).c_str());
  SDL_Quit();
  return false;
}

// Whether the renderer draws on the CPU: SDL's own software renderer, or OpenGL that is a
// software rasteriser. Asked of the GL driver itself, whose context the renderer left current.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  const std::string_view name = info.name;
  if (name == "software") return true;
  if (name.substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr;
  return gl && IsSoftwareGlRenderer(reinterpret_cast<const char*>(gl));
}

// Owns SDL's window, renderer and the subsystems for one run.
struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // none when the picture is drawn in software
  std::unique_ptr<Presenter> presenter;
  ~SdlSession() {
    if (WindowLost()) {
      // SDL's teardown would make requests about the window that is gone after putting Xlib's
      // fatal error handler back; the program ends now, and the connection with it.
      (void)presenter.release();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    presenter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// The cheapest way to the screen that keeps the picture: the GPU where there may be one, the
// CPU straight into the window where OpenGL would only be the CPU again, with all the GL
// pipeline's work on top (over a core under Xvfb instead of an eighth of one). The viewer's
// SDL_RENDER_DRIVER asks for a renderer and gets it.
bool ChoosePresenter(SdlSession& sdl) {
  const bool rendererAsked = std::getenv("SDL_RENDER_DRIVER") != nullptr;
  if (rendererAsked || MayRenderOnGpu(sdl.window)) {
    // Vsync is asked for; a renderer without it still works (frames then come as they are made).
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (sdl.renderer && (rendererAsked || !RendersInSoftware(sdl.renderer))) {
      sdl.presenter = std::make_unique<FramePresenter>(sdl.renderer);
      return true;
    }
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    sdl.renderer = nullptr;
  }
  if ((sdl.presenter = SurfacePresenter::Create(sdl.window))) return true;
  // No surface of its own (a video driver that draws only through a renderer): any renderer.
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  if (!sdl.renderer) return false;
  sdl.presenter = std::make_unique<FramePresenter>(sdl.renderer);
  return true;
}

class WindowLoop {
 public:
  WindowLoop(SdlSession& sdl, InputLink& input, FrameMailbox& frames, std::filesystem::path shotDir,
             Uint32 showEndedEvent, int windowWidth, int windowHeight, LiveRecorder& recorder,
             ConsoleSession& console, WindowSound& sound, AudioOutput& audio, bool hint)
      : sdl_(sdl), input_(input), frames_(frames), presenter_(*sdl.presenter), keys_(input),
        recorder_(recorder), console_(console), sound_(sound), audio_(audio), hint_(hint),
        shotDir_(std::move(shotDir)), showEndedEvent_(showEndedEvent),
        windowedWidth_(windowWidth), windowedHeight_(windowHeight) {}

  // Runs until the window closes (the show still running: returns true) or the show has
  // ended and the viewer dismisses its last screen.
  bool Run(const std::atomic<bool>& showEnded, const std::atomic<int>& showExitCode);

 private:
  void Handle(const SDL_Event& e);
  void HandleKeyDown(const SDL_KeyboardEvent& k);
  void ToggleFullScreen();
  void Screenshot();
  void PressSoundKey(SoundKey key);
  void EndStartHint();
  // A console key, kept from the show (its release too): its action posted.
  void PostConsoleAction(ConsoleAction action);
  void FollowConsole();

  SdlSession& sdl_;
  InputLink& input_;
  FrameMailbox& frames_;
  Presenter& presenter_;
  SdlKeyTranslator keys_;
  LiveRecorder& recorder_;
  ConsoleSession& console_;
  KeyRouter keyRoutes_{FrontEnd::kWindow};
  const std::vector<HostKeyHelp> ownKeysHelp_ = FrontEndKeysHelp(FrontEnd::kWindow);
  bool consoleDrawn_ = false;
  std::uint64_t consoleChanges_ = 0;
  WindowSound& sound_;
  AudioOutput& audio_;
  bool hint_;  // the host's lines over the picture: the keys at the start, the end's
  std::chrono::steady_clock::time_point startHintEnds_ = std::chrono::steady_clock::now() + kStartHintTime;
  std::filesystem::path shotDir_;
  Uint32 showEndedEvent_;
  int windowedWidth_, windowedHeight_;
  int windowedX_ = SDL_WINDOWPOS_CENTERED, windowedY_ = SDL_WINDOWPOS_CENTERED;
  bool closed_ = false;
  bool ended_ = false;
  bool dismissed_ = false;
  bool dirty_ = true;
  Frame incoming_;
};

bool WindowLoop::Run(const std::atomic<bool>& showEnded, const std::atomic<int>& showExitCode) {
  while (!closed_ && !dismissed_) {
    SDL_Event e;
    // Frames arrive as events too, so this sleeps until there is something to do.
    if (SDL_WaitEventTimeout(&e, 100)) {
      Handle(e);
      while (SDL_PollEvent(&e)) Handle(e);
    }
    // Destroyed from outside: as good as closed, and nothing to draw on. A hang-up (the
    // terminal that started the window closed) is a close too.
    if (WindowLost() || StopSignals::Pending()) {
      closed_ = true;
      break;
    }
    EndStartHint();
    if (!ended_ && showEnded.load()) {
      ended_ = true;
      keyRoutes_.SetShowEnded(true);
      if (hint_) presenter_.SetHint(EndHint(showExitCode.load()));
      dirty_ = true;
      const std::string title = "xmas93 (ended with exit code " + std::to_string(showExitCode.load()) +
                                "; press a key or close the window)";
      SDL_SetWindowTitle(sdl_.window, title.c_str());
    }
    // A repeat of the picture on show is not presented again: a still screen costs nothing.
    if (frames_.TakeNewest(incoming_) && (!presenter_.hasFrame() || !SameImage(incoming_, presenter_.frame()))) {
      presenter_.Show(incoming_);
      dirty_ = true;
    }
    FollowConsole();
    if (dirty_) {
      presenter_.Draw();
      presenter_.Present();
      dirty_ = false;
    }
  }
  return closed_ && !ended_;
}

void WindowLoop::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(e.key);
      break;
    case SDL_KEYUP:
      // Where its press went: the console's and the window's own keys never reach the show.
      if (keyRoutes_.Up(static_cast<std::uint16_t>(e.key.keysym.scancode)) != KeyRoute::kShow) break;
      if (!ended_) keys_.KeyUp(e.key);
      break;
    case SDL_TEXTINPUT:
      if (!ended_) keys_.TextInput(e.text.text, static_cast<std::uint16_t>(SDL_GetModState()));
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          keyRoutes_.ReleaseAll();
          keys_.FocusLost();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          presenter_.WindowChanged();  // what the window showed may be gone: all of it again
          break;
        default:
          break;
      }
      dirty_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      presenter_.Recreate();
      dirty_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      dirty_ = true;
      break;
    default:
      if (e.type == showEndedEvent_) dirty_ = true;
      break;
  }
}

void WindowLoop::HandleKeyDown(const SDL_KeyboardEvent& k) {
  // SDL's scan codes are the USB HID usages the routes are named by. The front end's own keys
  // never reach the machine; a repeat of one that does not repeat is taken and does nothing.
  const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0, alt = (k.keysym.mod & KMOD_ALT) != 0;
  const KeyDecision key = keyRoutes_.Down(static_cast<std::uint16_t>(k.keysym.scancode), {ctrl, alt}, k.repeat != 0);
  if (!key.act) return;
  switch (key.route) {
    case KeyRoute::kFullScreen:
      ToggleFullScreen();
      return;
    case KeyRoute::kScreenshot:
      Screenshot();
      return;
    case KeyRoute::kRecording:
      recorder_.Toggle();
      return;
    case KeyRoute::kMute:
      PressSoundKey(SoundKey::kMute);
      return;
    case KeyRoute::kVolumeDown:
      PressSoundKey(SoundKey::kVolumeDown);
      return;
    case KeyRoute::kVolumeUp:
      PressSoundKey(SoundKey::kVolumeUp);
      return;
    case KeyRoute::kConsole:
      PostConsoleAction(*key.console);
      return;
    case KeyRoute::kBrowser:
      return;
    case KeyRoute::kShow:
      break;
  }
  if (ended_) {
    const bool modifier = k.keysym.sym == SDLK_LCTRL || k.keysym.sym == SDLK_RCTRL || k.keysym.sym == SDLK_LSHIFT ||
                          k.keysym.sym == SDLK_RSHIFT || k.keysym.sym == SDLK_LALT || k.keysym.sym == SDLK_RALT;
    if (!k.repeat && !modifier) dismissed_ = true;
    return;
  }
  keys_.KeyDown(k);
}

void WindowLoop::PostConsoleAction(ConsoleAction action) {
  console_.Post(action);
  input_.Wake();
  dirty_ = true;
}

// The console is drawn over the picture while shown, and again whenever what it shows changed.
void WindowLoop::FollowConsole() {
  const bool visible = console_.visible();
  if (visible != consoleDrawn_) {
    consoleDrawn_ = visible;
    if (visible) {
      presenter_.drawOverlay = [this](OverlayLayer& layer) { DrawConsole(console_.View(ConsoleHelp(ownKeysHelp_)), layer); };
    } else {
      presenter_.drawOverlay = nullptr;
    }
    presenter_.WindowChanged();
    dirty_ = true;
  }
  if (visible && console_.changes() != consoleChanges_) dirty_ = true;
  consoleChanges_ = console_.changes();
}

void WindowLoop::ToggleFullScreen() {
  if (SDL_GetWindowFlags(sdl_.window) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(sdl_.window, 0);
    SDL_SetWindowSize(sdl_.window, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(sdl_.window, windowedX_, windowedY_);
  } else {
    SDL_GetWindowSize(sdl_.window, &windowedWidth_, &windowedHeight_);
    SDL_GetWindowPosition(sdl_.window, &windowedX_, &windowedY_);
    SDL_SetWindowFullscreen(sdl_.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    CoverDisplayWithoutWindowManager(sdl_.window);
  }
  presenter_.WindowChanged();
  dirty_ = true;
}

void WindowLoop::PressSoundKey(SoundKey key) {
  const std::string now = sound_.Press(key);
  audio_.SetMuted(sound_.muted());
  audio_.SetVolume(sound_.volume());
  std::printf("xmas93: %s\n", now.c_str());
  std::fflush(stdout);
}

// The start's hint goes after its few seconds (the end's stays).
void WindowLoop::EndStartHint() {
  if (!hint_ || ended_ || std::chrono::steady_clock::now() < startHintEnds_) return;
  presenter_.SetHint("");
  hint_ = false;
  dirty_ = true;
}

void WindowLoop::Screenshot() {
  if (!presenter_.hasFrame()) {
    std::fprintf(stderr, "xmas93: no picture to save yet\n");
    return;
  }
  if (const auto name = SaveNumberedScreenshot(presenter_.frame(), shotDir_)) {
    std::printf("xmas93: screenshot %s\n", name->c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "xmas93: cannot write a screenshot into %s\n", Printable(shotDir_.string()).c_str());
  }
}

}  // namespace

int RunWindow(const Options& options, const std::function<void()>& show) {
  std::error_code ec;
  const std::filesystem::path startDir = std::filesystem::current_path(ec);

  if (options.tracePath) {
    if (const auto clash = OutputOntoInput({*options.tracePath}, options.machine, std::nullopt)) {
      std::fprintf(stderr, "xmas93: %s\n", clash->c_str());
      return kExitUsage;
    }
  }
  // SDL turns SIGINT and SIGTERM into a close of the window itself.
  const StopSignals stopSignals({SIGHUP}, false);
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  if (!InitVideo()) return kExitNoDisplay;
  SdlSession sdl;
  const int width = options.scale > 0 ? options.scale * kScaleUnitWidth : kDefaultWidth;
  const int height = options.scale > 0 ? options.scale * kScaleUnitHeight : kDefaultHeight;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl.window = SDL_CreateWindow("xmas93", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!sdl.window) return NoDisplay("window");
  if (options.fullscreen) CoverDisplayWithoutWindowManager(sdl.window);
  if (!ChoosePresenter(sdl)) return NoDisplay("renderer");
  sdl.presenter->SetSharp(options.scaling == Scaling::kSharp);
  if (options.hint) sdl.presenter->SetHint(StartHint());
  WatchForWindowLoss(sdl.window);
  SDL_StartTextInput();

  const Uint32 firstEvent = SDL_RegisterEvents(2);
  const Uint32 frameEvent = firstEvent, showEndedEvent = firstEvent + 1;
  auto pushEvent = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  };

  // Outlives the host and the audio output, which hand it frames and sound.
  LiveRecorder recorder(startDir);
  InputLink input;
  FrameMailbox frames([&] { pushEvent(frameEvent); });
  WindowHost host(input, frames);
  host.SetRecorder(&recorder);
  MachineConfig config = options.machine;
  if (!options.timeOfDayGiven) config.timeOfDaySeconds = HostTimeOfDaySeconds();
  // The show's thread may take input at any moment: the host looks on every advance.
  LiveRun run(std::move(config), host, LiveHost::Calls::kEveryAdvance, options.tracePath);
  if (!run.PowerOn()) return kExitCannotWrite;
  ConsoleSession console(run);
  host.SetConsole(&console);
  AudioOutput audio(
      run.machine().kit(), [&recorder](const std::int16_t* stereo, std::size_t n) { recorder.OfferAudio(stereo, n); },
      options.audioDevice, [&console] { return console.soundScale(); });
  // A seek powers on afresh: the sound follows the new machine's kit, never the one let go.
  run.beforeRestart = [&audio] { audio.SetKit(nullptr); };
  run.onPowerOn = [&audio](Machine& m) {
    m.kit().WatchMusic(true);  // the console's music view
    audio.SetKit(&m.kit());
  };
  run.machine().kit().WatchMusic(true);
  WindowSound sound(options.volume, options.muted);
  audio.SetVolume(sound.volume());
  audio.SetMuted(sound.muted());
  const auto settingsFile = SettingsPath(Environment);

  std::atomic<bool> showEnded{false};
  std::atomic<int> exitCode{0};
  std::thread showThread([&] {
    exitCode.store(run.RunShow(show));
    showEnded.store(true);
    pushEvent(showEndedEvent);
  });

  WindowLoop loop(sdl, input, frames, startDir, showEndedEvent, width, height, recorder, console, sound, audio,
                  options.hint);
  const bool closedMidShow = loop.Run(showEnded, exitCode);
  KeepSoundSettings(sound, settingsFile);  // the keys' volume and mute, for the next run
  if (closedMidShow) {
    input.RequestQuit();  // closed mid-show: end it like a break
    if (!WaitUntil(showEnded, kShowEndGrace)) {
      // The show's thread is stuck in the host (a write to a pipe nobody reads, say) and will
      // not see the request: end without it. Whatever that thread owns (the trace, the kit)
      // may be mid-call and is left alone, so no destructor or stdio flush may run either.
      audio.Close();
      recorder.Stop();
      recorder.WaitUntilFinished();
      CleanUpForAbruptEnd();
      std::_Exit(StopSignals::Pending() ? StopSignals::ExitCode(StopSignals::Pending()) : kExitClosed);
    }
  }
  showThread.join();

  audio.Close();
  recorder.Stop();  // a recording still running ends with the window
  recorder.WaitUntilFinished();
  int code = exitCode.load();
  if (const int signal = StopSignals::Pending()) code = StopSignals::ExitCode(signal);
  return run.Finish(code);
}

}  // namespace target
