// The C API the page drives. Two kinds of run, both on the page's one thread:
//  - live: emulated time follows the clock the page gives (performance.now()), paced by the
//    runner as in the window; the show yields to the browser (Asyncify) whenever it reaches
//    what the clock allows;
//  - scripted: the headless machine's rules (script input, frames at asked times, the audio
//    pulled by emulated time), as fast as the page can, yielding now and then only so that
//    the page stays responsive. Its frames and samples are those of the native --shot and
//    --wav for the same script.
#include "target/frontends/web/web_api.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "target/frontends/web/web_console.h"
#include "target/frontends/web/web_host.h"
#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/runner/aspect_fit.h"
#include "target/runner/key_translation.h"
#include "target/runner/live_run.h"
#include "target/runner/option_table.h"
#include "target/runner/options.h"
#include "target/runner/page_keyboard.h"
#include "target/runner/png_writer.h"
#include "target/runner/scripted_run.h"
#include "target/runner/usb_keys.h"
#include "target/services/kit/kit.h"

// The page's turn: it resolves once an animation frame has moved the budget on (live) or at
// once after the browser has had a look at its events (scripted). The show resumes inside that
// callback, so a trap there (or the turn's promise failing) would reach no one waiting for the
// run: it goes to the page's onTrap, which ends the run.
EM_JS(void, xmas93_web_yield, (), {
  return Asyncify.handleSleep(function(wakeUp) {
    Module["onYield"]().then(function() {
      try {
        wakeUp();
      } catch (trap) {
        Module["onTrap"](trap);
      }
    }, function(failure) { Module["onTrap"](failure); });
  });
});

namespace target {

#ifdef XMAS93_YIELD_EVERY_RETRACE
// Left alone by Asyncify (asyncify.cmake), so the checked page's assertions trap as a yield
// unwinds through it.
void YieldUnderFrameLeftAlone() { xmas93_web_yield(); }
#endif

namespace {

// Where the page's embedded data set is mounted.
constexpr const char* kDataDirectory = "/data";
// Screenshots and shots as the window's and headless ones: the picture at 4:3, 1600x1200.
constexpr int kShotWidth = 1600, kShotHeight = 1200;
// A scripted run lets the page look at its events this often (wall time). The checked page
// (web/page.cmake) yields at every retrace instead, so that each frame on the stack there is
// unwound and rewound while Asyncify's assertions watch for one it was told to leave alone.
#ifdef XMAS93_YIELD_EVERY_RETRACE
constexpr double kScriptedSliceMs = 0;
#else
constexpr double kScriptedSliceMs = 40;
#endif

std::vector<std::string> SplitArgs(const char* joined) {
  std::vector<std::string> args;
  std::string text = joined ? joined : "";
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = std::min(text.find('\n', start), text.size());
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// The machine options of the page: those the option table offers it.
std::optional<Options> PageOptions(const char* joined) {
  std::string error;
  auto options = ParseOptions(SplitArgs(joined), error, OptionSource::kPage);
  if (options) return options;
  std::fprintf(stderr, "xmas93: %s\n", error.c_str());
  return std::nullopt;
}

// A captured frame in the forms the page hands out.
struct CapturedFrame {
  Frame frame;
  std::vector<std::uint32_t> argb;  // filled on demand
  int width = 0, height = 0;
};

struct State {
  std::unique_ptr<WebHost> live;
  std::unique_ptr<LiveRun> liveRun;
  Machine* machine = nullptr;
  std::vector<std::int16_t> audio;     // host stream not yet taken by the page
  std::vector<CapturedFrame> shots;    // scripted run: in time order
  std::vector<std::string> shotNames;  // the label each was asked by
  std::vector<std::uint8_t> rgba;      // the last picture converted for the page
  int rgbaWidth = 0, rgbaHeight = 0;
  bool keepAudio = true;
  std::int64_t audioFramesToSkip = 0;  // a seeking machine's sound before its target
  std::uint64_t drawnChanges = 0;  // the live picture's changes when the page drew last
  Nanoseconds endedAtNs = 0;  // where the last run stopped, for the page's report
  char keyCode[32] = {};           // the KeyboardEvent.code of the page's newest key
  PageKeyboard keys;                // where each of the page's keys goes
  bool liveEnded = false;           // the live run is over: its keys reach nothing
  std::uint8_t keyEvents[5 * 2] = {};  // the translation of a key, for the page's tests
};
State g;

#ifdef XMAS93_YIELD_EVERY_RETRACE
// The checked page's tests arm a trap at the show's n-th yield, as a fault of the show's on a
// resumed turn: right after the page resumed it, or while the yield unwinds the stack.
struct ArmedTrap {
  int atYield = 0;  // 0: none
  bool whileUnwinding = false;
};
ArmedTrap g_trap;
#endif

// The page's turn.
void YieldToPage() {
#ifdef XMAS93_YIELD_EVERY_RETRACE
  if (g_trap.atYield > 0 && --g_trap.atYield == 0) {
    // Called through a pointer, so that the optimizer cannot inline the frame away.
    void (*volatile underFrameLeftAlone)() = YieldUnderFrameLeftAlone;
    if (g_trap.whileUnwinding) underFrameLeftAlone();  // the unwind traps there
    xmas93_web_yield();
    __builtin_trap();
  }
#endif
  xmas93_web_yield();
}

// The code the page wrote (always ended within the buffer, whatever the page left there).
std::string_view KeyCodeOfPage() {
  g.keyCode[sizeof g.keyCode - 1] = 0;
  return g.keyCode;
}
KeyModifiers ModifiersOfPage(int bits) { return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}; }
// What the page does itself with a key it was given back (the numbers are the page's).
enum PageAction { kNoPageAction = 0, kPageFullScreen = 1, kPageScreenshot = 2, kPageRecording = 3, kPageMute = 4 };
constexpr int kPreventDefault = 16;
int PageActionOf(const KeyDecision& d) {
  if (!d.act) return kNoPageAction;
  switch (d.route) {
    case KeyRoute::kFullScreen:
      return kPageFullScreen;
    case KeyRoute::kScreenshot:
      return kPageScreenshot;
    case KeyRoute::kRecording:
      return kPageRecording;
    case KeyRoute::kMute:
      return kPageMute;
    default:
      return kNoPageAction;
  }
}
void Deliver(const KeyEvents& events) {
  if (!g.live) return;
  for (int i = 0; i < events.count; ++i) g.live->Push(events.events[i]);
}

void ToRgba(const std::vector<std::uint32_t>& argb) {
  g.rgba.resize(argb.size() * 4);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint32_t p = argb[i];
    g.rgba[4 * i] = static_cast<std::uint8_t>(p >> 16);
    g.rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    g.rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
    g.rgba[4 * i + 3] = 255;
  }
}

// A graphics frame straight into RGBA bytes, one palette lookup a pixel: the live page
// converts every changed picture, so this pass is what the main scene costs it.
void GraphicsToRgba(const Frame& frame) {
  std::uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t r = DacTo8Bit(frame.dac[3 * i]), gr = DacTo8Bit(frame.dac[3 * i + 1]);
    const std::uint32_t b = DacTo8Bit(frame.dac[3 * i + 2]);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(gr),
                                   static_cast<std::uint8_t>(b), 255};
    std::memcpy(&colours[i], bytes, 4);  // in memory order, whatever the host's byte order
  }
  g.rgba.resize(static_cast<std::size_t>(kVisibleBytes) * 4);
  std::uint8_t* out = g.rgba.data();
  for (const std::uint8_t index : frame.pixels) {
    std::memcpy(out, &colours[index], 4);
    out += 4;
  }
  g.rgbaWidth = NativeWidth(frame);
  g.rgbaHeight = NativeHeight(frame);
}

// The picture of a frame, native (320x200 or 720x400) or as a 1600x1200 shot, as RGBA.
std::uint8_t* FrameRgba(const Frame& frame, bool scaled) {
  if (!scaled && frame.mode == VideoMode::kGraphics320x200) {
    GraphicsToRgba(frame);
    return g.rgba.data();
  }
  std::vector<std::uint32_t> argb;
  FrameToArgb(frame, argb);
  if (scaled) {
    argb = ScaleImage(argb, NativeWidth(frame), NativeHeight(frame), kShotWidth, kShotHeight);
    g.rgbaWidth = kShotWidth;
    g.rgbaHeight = kShotHeight;
  } else {
    g.rgbaWidth = NativeWidth(frame);
    g.rgbaHeight = NativeHeight(frame);
  }
  ToRgba(argb);
  return g.rgba.data();
}

const Frame* FrameOf(int which) {
  if (which < 0) return g.live ? &g.live->newest() : nullptr;
  if (static_cast<std::size_t>(which) < g.shots.size()) return &g.shots[static_cast<std::size_t>(which)].frame;
  return nullptr;
}

// The host stream of a machine from its power-on, or after a script's seek from the target on:
// what it mixes before `from` is in the page's stream already (frames are emulated time at
// 48 kHz), as headless writes its WAV.
void KeepAudio(Machine& machine, Nanoseconds from = 0) {
  if (from == 0) g.audio.clear();
  g.audioFramesToSkip = static_cast<std::int64_t>(static_cast<__int128>(from) * kHostAudioRate / kNanosecondsPerSecond);
  machine.kit().PullByEmulatedTime([](const std::int16_t* frames, std::size_t n) {
    const auto skip = static_cast<std::size_t>(std::min<std::int64_t>(g.audioFramesToSkip, static_cast<std::int64_t>(n)));
    g.audioFramesToSkip -= static_cast<std::int64_t>(skip);
    if (g.keepAudio && skip < n)
      g.audio.insert(g.audio.end(), frames + skip * kHostAudioChannels, frames + n * kHostAudioChannels);
  });
}

// What escapes a whole run, its end included (memory running out while the page keeps the
// frames asked for, say), ends it with the internal-error code and a line saying why: an
// exception let through would reach the page as a bare number.
template <typename Run>
int Guarded(Run run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    g.shots.clear();  // what was kept is lost anyway; give its memory back
    g.shotNames.clear();
    std::fprintf(stderr, "xmas93: internal error: out of memory (%s)\n",
                 "the page keeps every frame a scripted run asks for: ask for fewer");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "xmas93: internal error: %s\n", error.what());
  } catch (const ProgramExit& exit) {
    g.machine = nullptr;
    return exit.code;
  }
  g.machine = nullptr;
  return kExitInternal;
}

}  // namespace
}  // namespace target

using namespace target;

namespace {

// Runs the show paced by the page; returns its exit code when it ends.
int RunLive(const char* args) {
  auto options = PageOptions(args);
  if (!options) return kExitUsage;
  MachineConfig config = options->machine;
  config.directory = kDataDirectory;
  if (!options->timeOfDayGiven) config.timeOfDaySeconds = HostTimeOfDaySeconds();
  g.live = std::make_unique<WebHost>([] { YieldToPage(); });
  // The page's clock is performance.now(), as emscripten_get_now(): the run starts from it.
  g.live->SetClock(static_cast<Nanoseconds>(emscripten_get_now() * 1e6));
  g.drawnChanges = 0;
  // One thread: keys come only while the show waits, so the host looks at the budget only.
  g.liveRun = std::make_unique<LiveRun>(std::move(config), *g.live, LiveHost::Calls::kAtBudget);
  g.live->SetConsole(&AttachWebConsole(*g.liveRun));
  g.liveRun->onPowerOn = [](Machine& machine) {
    g.machine = &machine;
    machine.kit().WatchMusic(true);  // the console's music view
    KeepAudio(machine);
  };
  if (!g.liveRun->PowerOn()) return kExitCannotWrite;
  g.keys.SetConsoleAvailable(true);
  const int code = g.liveRun->Finish(g.liveRun->RunShow(WebShow));
  std::fflush(stdout);
  g.endedAtNs = g.machine->nowNs();
  g.machine = nullptr;
  g.liveEnded = true;
  g.keys.SetConsoleAvailable(false);  // the page hides it
  return code;  // the host stays: the page keeps showing its last frame
}

// Runs the show from a script (the --script format) as the headless machine does, taking the
// frames the --shot options and the script's shot lines ask for and, when `keepAudio`, every
// sample of the host stream. Returns the exit code.
int RunScripted(const char* args, const char* scriptText, int keepAudio) {
  auto options = PageOptions(args);
  if (!options) return kExitUsage;
  std::string error;
  auto plan = PlanRun(scriptText ? scriptText : "", options->shots, error);
  if (!plan) {
    std::fprintf(stderr, "xmas93: script: %s\n", error.c_str());
    return kExitUsage;
  }
  MachineConfig config = options->machine;
  config.directory = kDataDirectory;
  g.shots.clear();
  g.shotNames.clear();
  g.keepAudio = keepAudio != 0;
  // The frames --shot would take, at the same scan-outs.
  ScriptedRun run(std::move(config), std::move(*plan), [](const Shot& shot, const Frame& frame) {
    g.shots.push_back({frame, {}, 0, 0});
    g.shotNames.push_back(shot.path);
  });
  if (!run.PowerOn()) return kExitCannotWrite;
  Machine& machine = run.machine();
  g.machine = &machine;
  double sliceStart = emscripten_get_now();
  run.onRetrace = [&](Machine&) {
    // Yielding changes nothing the show can see: emulated time stands still meanwhile.
    if (emscripten_get_now() - sliceStart >= kScriptedSliceMs) {
      YieldToPage();
      sliceStart = emscripten_get_now();
    }
  };
  // As headless without --wav: a stream nobody keeps is not rendered at all, which the show
  // cannot tell (it reads nothing back from the sound).
  if (g.keepAudio) KeepAudio(machine);
  // A script's seek: the sound heard until it, then the new machine's from the target on (it
  // mixes all the way while catching up, for the music to be where it is at the target).
  run.beforeSeek = [](Machine& m) {
    m.kit().FlushPull();
    m.kit().PullByEmulatedTime(nullptr);
  };
  run.onSeekPowerOn = [](Machine& m, Nanoseconds from) {
    g.machine = &m;
    if (g.keepAudio) KeepAudio(m, from);
  };
  const int code = run.Finish(run.RunShow(WebShow));
  std::fflush(stdout);
  g.endedAtNs = run.machine().nowNs();
  g.machine = nullptr;
  return code;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int xmas93_live(const char* args) {
  return Guarded([&] { return RunLive(args); });
}
EMSCRIPTEN_KEEPALIVE int xmas93_scripted(const char* args, const char* scriptText, int keepAudio) {
  return Guarded([&] { return RunScripted(args, scriptText, keepAudio); });
}

#ifdef XMAS93_YIELD_EVERY_RETRACE
// The checked page's trap fixture, armed before a run (atYield 0: none).
EMSCRIPTEN_KEEPALIVE void xmas93_trap_at_yield(int atYield, int whileUnwinding) {
  g_trap = {atYield, whileUnwinding != 0};
}
#endif

// The machine options the page offers as URL parameters (?lpt=2), separated by blanks.
EMSCRIPTEN_KEEPALIVE const char* xmas93_url_parameters() {
  static const std::string names = PageUrlParameters();
  return names.c_str();
}

// The whole-number prescale of smooth scaling, the window's rule: the smallest factor that
// makes `native` pixels cover `shown` device pixels, within the largest canvas the page makes
// (browsers refuse far larger ones).
EMSCRIPTEN_KEEPALIVE int xmas93_prescale_factor(int native, int shown) {
  constexpr int kLargestCanvas = 8192;
  return PrescaleFactor(native, shown, kLargestCanvas);
}

// ---- Live input and pacing, called by the page while the show waits for its turn ----
// The page's clock, performance.now() in nanoseconds, at each animation frame.
EMSCRIPTEN_KEEPALIVE void xmas93_set_clock(double ns) {
  if (g.live) g.live->SetClock(static_cast<Nanoseconds>(ns));
}
// A hidden page stops emulated time (and its music); shown again, it goes on from there.
EMSCRIPTEN_KEEPALIVE void xmas93_set_hidden(int hidden) {
  if (g.liveRun) g.liveRun->pacer().SetHidden(hidden != 0);
}
// How often the run started counting afresh after falling far behind the clock.
EMSCRIPTEN_KEEPALIVE double xmas93_rebases() {
  return g.liveRun ? static_cast<double>(g.liveRun->pacer().rebases()) : 0;
}
// Where emulated time is: the live run's, or where the last run stopped.
EMSCRIPTEN_KEEPALIVE double xmas93_now() { return static_cast<double>(g.machine ? g.machine->nowNs() : g.endedAtNs); }
// The browser's keys: the page writes the KeyboardEvent.code into this buffer (or a console
// button's name, for xmas93_console_button), then calls one of the key functions below with
// what its layout typed (a UTF-16 unit of event.key, or -1 for a named key) and the modifiers
// (1 Ctrl, 2 Alt, 4 AltGraph, 8 Meta).
EMSCRIPTEN_KEEPALIVE char* xmas93_key_code_buffer() { return g.keyCode; }
// Every key event of the page, down (1) or up (0), a repeat or not: the show's go to the
// machine, the console's are posted to it, and the page is told what is left for it to do:
// the low four bits its own action (PageAction), kPreventDefault when the browser's default
// action is to be prevented.
EMSCRIPTEN_KEEPALIVE int xmas93_key(int down, int repeat, int typed, int modifiers) {
  const PageKeyOutcome out = g.keys.Handle(
      {KeyCodeOfPage(), down != 0, repeat != 0, typed, ModifiersOfPage(modifiers), (modifiers & 8) != 0});
  if (out.decision.console) PostConsoleAction(*out.decision.console);
  if (!g.liveEnded) Deliver(out.show);
  return PageActionOf(out.decision) | (out.preventDefault ? kPreventDefault : 0);
}
// The machine's events for a key going down, into xmas93_key_events() as [kind, make code,
// gives a keystroke, character, scan code] each, without delivering them: their count.
EMSCRIPTEN_KEEPALIVE int xmas93_key_translate(int typed, int modifiers) {
  const KeyEvents events = BrowserKeyDown(KeyCodeOfPage(), typed, ModifiersOfPage(modifiers));
  for (int i = 0; i < events.count; ++i) {
    const KeyEvent& e = events.events[i];
    std::uint8_t* row = g.keyEvents + 5 * i;
    row[0] = static_cast<std::uint8_t>(e.kind);
    row[1] = e.makeCode;
    row[2] = e.givesKeystroke ? 1 : 0;
    row[3] = e.keystroke.character;
    row[4] = e.keystroke.scanCode;
  }
  return events.count;
}
EMSCRIPTEN_KEEPALIVE std::uint8_t* xmas93_key_events() { return g.keyEvents; }
// The page lost the focus or was hidden: every key comes up.
EMSCRIPTEN_KEEPALIVE void xmas93_release_all_keys() {
  g.keys.ReleaseAll();
  if (g.live && !g.liveEnded) g.live->Push({KeyEvent::Kind::kReleaseAll, 0, false, {}});
}
// Whether the machine's keyboard holds a key down (for the page's tests of focus loss).
EMSCRIPTEN_KEEPALIVE int xmas93_key_down(int makeCode) {
  return g.machine && g.machine->keyboard().isDown(static_cast<std::uint8_t>(makeCode)) ? 1 : 0;
}
// How long the machine held the key down at its last press and release (emulated ns; -1 for
// none yet): a tap within one frame is held for a frame, as in the window.
EMSCRIPTEN_KEEPALIVE double xmas93_last_hold_ns(int makeCode) {
  if (!g.liveRun) return -1;
  const auto& log = g.liveRun->input().log();
  const auto code = static_cast<std::uint8_t>(makeCode);
  for (auto release = log.rbegin(); release != log.rend(); ++release) {
    if (release->event.kind != KeyEvent::Kind::kRelease || release->event.makeCode != code) continue;
    for (auto press = release; press != log.rend(); ++press)
      if (press->event.kind == KeyEvent::Kind::kPress && press->event.makeCode == code)
        return static_cast<double>(release->when - press->when);
    break;
  }
  return -1;
}
EMSCRIPTEN_KEEPALIVE void xmas93_quit() {
  if (g.live) g.live->RequestQuit();
}
EMSCRIPTEN_KEEPALIVE void xmas93_mute(int muted) {
  if (g.machine) g.machine->kit().SetMuted(muted != 0);
}
// The rate the chosen device plays at (0 while nothing audible plays), for the page's notes.
EMSCRIPTEN_KEEPALIVE int xmas93_device_rate() { return g.machine ? g.machine->kit().deviceRateHz() : 0; }

// ---- Frames: -1 the newest live frame, 0.. the scripted run's shots in time order ----
EMSCRIPTEN_KEEPALIVE double xmas93_frames_taken() { return g.live ? static_cast<double>(g.live->framesTaken()) : 0; }
// Whether the newest live frame shows another picture than the one this last said so of: the
// page draws only then (a still picture costs it nothing).
EMSCRIPTEN_KEEPALIVE int xmas93_picture_changed() {
  if (!g.live || g.live->pictureChanges() == g.drawnChanges) return 0;
  g.drawnChanges = g.live->pictureChanges();  // the runner says when the picture changed
  return 1;
}EMSCRIPTEN_KEEPALIVE int xmas93_shot_count() { return static_cast<int>(g.shots.size()); }
EMSCRIPTEN_KEEPALIVE const char* xmas93_shot_name(int i) {
  const auto n = static_cast<std::size_t>(i);
  return i >= 0 && n < g.shotNames.size() ? g.shotNames[n].c_str() : "";
}
EMSCRIPTEN_KEEPALIVE double xmas93_frame_index(int which) {
  const Frame* f = FrameOf(which);
  return f ? static_cast<double>(f->index) : -1;
}
// 0 text, 1 graphics 320x200.
EMSCRIPTEN_KEEPALIVE int xmas93_frame_mode(int which) {
  const Frame* f = FrameOf(which);
  return f && f->mode == VideoMode::kGraphics320x200 ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* xmas93_frame_pixels(int which) {
  const Frame* f = FrameOf(which);
  return f ? f->pixels.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* xmas93_frame_dac(int which) {
  const Frame* f = FrameOf(which);
  return f ? f->dac.data() : nullptr;
}
// The picture as RGBA, native size or (scaled) 1600x1200 as --shot and the window's
// screenshots make it; valid until the next call. Its size: xmas93_rgba_width/height.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* xmas93_frame_rgba(int which, int scaled) {
  const Frame* f = FrameOf(which);
  return f ? FrameRgba(*f, scaled != 0) : nullptr;
}
EMSCRIPTEN_KEEPALIVE int xmas93_rgba_width() { return g.rgbaWidth; }
EMSCRIPTEN_KEEPALIVE int xmas93_rgba_height() { return g.rgbaHeight; }

// ---- The host stream (interleaved 16-bit stereo at 48 kHz) made since the last take ----
EMSCRIPTEN_KEEPALIVE const std::int16_t* xmas93_audio_data() { return g.audio.data(); }
EMSCRIPTEN_KEEPALIVE int xmas93_audio_frames() { return static_cast<int>(g.audio.size() / kHostAudioChannels); }
EMSCRIPTEN_KEEPALIVE void xmas93_audio_taken() { g.audio.clear(); }
EMSCRIPTEN_KEEPALIVE int xmas93_audio_rate() { return kHostAudioRate; }

}  // extern "C"
