// The window front end's parts that need no display: the choice of SDL's drivers, the 4:3 fit
// and prescale, the waits on the clock, the key events handed between threads, the SDL key
// translation and the numbered screenshots.
#ifdef XMAS93_HAVE_WINDOW
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "support/test_machine.h"
#include "support/png_file.h"
#include "target/runner/aspect_fit.h"
#include "target/frontends/window/input_link.h"
#include "target/frontends/window/screenshot.h"
#include "target/frontends/window/sdl_drivers.h"
#include "target/frontends/window/sdl_keys.h"
#include "target/frontends/window/sharp_scaler.h"
#include "target/frontends/window/window_host.h"
#include "target/runner/live_run.h"

using namespace std::chrono_literals;
using target::WindowHost;

namespace {

// One environment and the drivers expected from it, in the order they are to be tried.
struct DriverCase {
  const char* what;
  std::map<std::string, std::string> environment;
  std::vector<std::string> drivers;
};

TEST(VideoDrivers, OnlyDriversWithADisplayToReachAreTriedAndTheViewersChoiceFirst) {
  const DriverCase cases[] = {
      {"nothing set: the console's DRM only", {}, {"KMSDRM"}},
      {"an X display", {{"DISPLAY", ":0"}}, {"x11", "KMSDRM"}},
      {"an empty DISPLAY counts as none", {{"DISPLAY", ""}}, {"KMSDRM"}},
      {"Wayland by name", {{"WAYLAND_DISPLAY", "wayland-1"}}, {"wayland", "KMSDRM"}},
      {"Wayland's default socket", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"wayland", "KMSDRM"}},
      {"both: X first", {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "w"}}, {"x11", "wayland", "KMSDRM"}},
      {"the viewer's driver alone", {{"SDL_VIDEODRIVER", "wayland"}, {"DISPLAY", ":0"}}, {"wayland"}},
      {"even one that shows nothing", {{"SDL_VIDEODRIVER", "dummy"}}, {"dummy"}},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Plays getenv on the row's map: a missing name gives nullptr, one set to nothing gives an
    // empty string, so the row with an empty DISPLAY tests something other than an unset one. The
    // returned pointer reaches into the map, which outlives the call.
    const auto env = [&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(target::VideoDriversToTry(env), c.drivers);
  }
}

TEST(VideoDrivers, DriversThatDrawNowhereDoNotCountAsAWindow) {
  // Names match in full and in either case: KMSDRM and kmsdrm both count, while x1 and x111, one
  // character off x11, do not.
  for (const char* name : {"x11", "wayland", "KMSDRM", "kmsdrm", "X11"}) EXPECT_TRUE(target::ShowsAWindow(name)) << name;
  for (const char* name : {"offscreen", "dummy", "evdev", "", "x1", "x111"}) EXPECT_FALSE(target::ShowsAWindow(name)) << name;
}

// The window's scaling worked out plainly: the nearest-neighbour prescale by the factors the
// GPU path takes, then linear filtering at texel centres, in floating point.
std::vector<std::uint32_t> ReferenceScale(const std::vector<std::uint32_t>& src, int w, int h, int ow, int oh) {
  // The factors come from the function under test's own side, so this reference checks the
  // filtering and not the choice of factors.
  const int fx = target::PrescaleFactor(w, ow, target::SharpScaler::kMaxPrescaled);
  const int fy = target::PrescaleFactor(h, oh, target::SharpScaler::kMaxPrescaled);
  const int pw = w * fx, ph = h * fy;
  // Reads one channel of the prescaled image without ever building it, by dividing back to the
  // source pixel: with fx = 4, prescaled columns 4 to 7 all read source column 1.
  const auto at = [&](int px, int py, int shift) {
    return double((src[static_cast<std::size_t>(py / fy) * w + px / fx] >> shift) & 255);
  };
  std::vector<std::uint32_t> out(static_cast<std::size_t>(ow) * oh);
  for (int y = 0; y < oh; ++y) {
    const double sy = std::clamp((y + 0.5) * ph / oh - 0.5, 0.0, ph - 1.0);
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, ph - 1);
    for (int x = 0; x < ow; ++x) {
      const double sx = std::clamp((x + 0.5) * pw / ow - 0.5, 0.0, pw - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, pw - 1);
      std::uint32_t pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // At the last column x1 equals x0 and x1 - sx is 0, which would leave both weights at
        // nothing and the pixel black; the added comparison makes the left weight 1 there. The
        // vertical weights need no such term, as they are worked out from y0 alone.
        const double v = (at(x0, y0, shift) * (x1 - sx + (x1 == x0)) + at(x1, y0, shift) * (sx - x0)) * (1 - (sy - y0)) +
                         (at(x0, y1, shift) * (x1 - sx + (x1 == x0)) + at(x1, y1, shift) * (sx - x0)) * (sy - y0);
        pixel |= static_cast<std::uint32_t>(std::lround(std::min(v, 255.0))) << shift;
      }
      out[static_cast<std::size_t>(y) * ow + x] = pixel;
    }
  }
  return out;
}

TEST(SharpScaler, EveryPixelIsTheSharpFourByThreeScaleOfTheNativeImage) {
  const struct {
    int nativeWidth, nativeHeight, width, height;
  } kSizes[] = {
      {320, 200, 1280, 960},  // the default window: columns copied, lines mixed at the edges
      {320, 200, 1600, 1200}, {320, 200, 1440, 1080}, {320, 200, 640, 480}, {320, 200, 333, 250},
      {720, 400, 1280, 960},  // text mode
      {720, 400, 1600, 1200}, {320, 200, 200, 150},  // smaller than native: filtered down
  };
  // A fixed seed gives the same images in every run. The unsigned product wraps at 32 bits, which
  // the generator relies on, and unrelated neighbours make a tap from the wrong pixel show.
  std::uint32_t seed = 12345;
  for (const auto& size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.nativeWidth << "x" << size.nativeHeight << " to " << size.width << "x"
                                    << size.height);
    std::vector<std::uint32_t> native(static_cast<std::size_t>(size.nativeWidth) * size.nativeHeight);
    for (auto& p : native) p = (seed = seed * 1664525u + 1013904223u);  // every channel random
    const auto expected = ReferenceScale(native, size.nativeWidth, size.nativeHeight, size.width, size.height);
    // Written into a wider surface: the pitch is honoured and nothing beyond the area changes.
    const int pitch = size.width + 7;
    // The marker fills the whole surface beforehand, so a write into the seven spare columns of a
    // line can be told from no write.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * size.height, 0xDEADBEEF);
    target::SharpScaler scaler;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the taps, and must not drift
      scaler.Scale(native.data(), size.nativeWidth, size.nativeHeight, out.data(), pitch, size.width, size.height);
      int off = 0, pure = 0, untouched = 0;
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          const std::uint32_t got = out[static_cast<std::size_t>(y) * pitch + x];
          const std::uint32_t want = expected[static_cast<std::size_t>(y) * size.width + x];
          for (int shift = 0; shift < 32; shift += 8)
            off += std::abs(int((got >> shift) & 255) - int((want >> shift) & 255)) > 1;
          pure += got == want;
        }
        for (int x = size.width; x < pitch; ++x) untouched += out[static_cast<std::size_t>(y) * pitch + x] == 0xDEADBEEF;
      }
      EXPECT_EQ(off, 0);  // within the rounding of 256ths
      // The check above would pass an image one step off everywhere; this one asks that over a
      // quarter of the pixels match in all four channels.
      EXPECT_GT(pure, size.width * size.height / 4);
      // Seven spare pixels on each line, so 6720 for a height of 960.
      EXPECT_EQ(untouched, 7 * size.height);
    }
  }
}

TEST(SharpScaler, ANewFrameOfTheSameSizeLeavesNothingOfTheLastOne) {
  const std::vector<std::uint32_t> red(320 * 200, 0x00FF0000), green(320 * 200, 0x0000FF00);
  std::vector<std::uint32_t> out(1280 * 960);
  target::SharpScaler scaler;
  // Both frames go through the same scaler into the same surface, so red kept in either would be
  // missing from the count below.
  scaler.Scale(red.data(), 320, 200, out.data(), 1280, 1280, 960);
  scaler.Scale(green.data(), 320, 200, out.data(), 1280, 1280, 960);
  // Mixing two equal pixels has to give exactly that pixel back, or the blended lines would fall
  // out of the 1228800 counted.
  EXPECT_EQ(std::count(out.begin(), out.end(), 0x0000FF00u), 1280 * 960);
}

TEST(SharpScaler, MixingWeighsEachChannelAloneAndKeepsItsEnds) {
  // The weight belongs to the second pixel and runs from 0 to 256 with both ends included, so each
  // pixel can come through unchanged.
  EXPECT_EQ(target::MixPixels(0x12345678, 0x9ABCDEF0, 0), 0x12345678u);
  EXPECT_EQ(target::MixPixels(0x12345678, 0x9ABCDEF0, 256), 0x9ABCDEF0u);
  // Each channel comes to 255 * 128 / 256 = 127.5, which has to round up to 0x80 whichever of the
  // two pixels holds the 255.
  EXPECT_EQ(target::MixPixels(0x00FF00FF, 0xFF00FF00, 128), 0x80808080u);  // no carry between channels
  // The two weights, 179 and 77, add up to 256, so white must not darken to 254 through rounding.
  EXPECT_EQ(target::MixPixels(0xFFFFFFFF, 0xFFFFFFFF, 77), 0xFFFFFFFFu);
}

TEST(SoftwareGl, RasterisersOnTheCpuAreKnownByTheirNames) {
  // The telling name may stand inside another, as in zink's brackets. LLVM alone proves nothing:
  // the Radeon's string below has it too and is a real GPU.
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                           "zink (llvmpipe (LLVM 15.0.6, 256 bits))", "D3D12 (Microsoft Basic Render Driver)"})
    EXPECT_TRUE(target::IsSoftwareGlRenderer(name)) << name;
  for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2",
                           "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", "virgl", ""})
    EXPECT_FALSE(target::IsSoftwareGlRenderer(name)) << name;
}

// A clock that moves only when slept on, and a little at every look (a spin makes progress).
struct FakeClock {
  WindowHost::Clock::time_point now{};
  std::vector<std::chrono::nanoseconds> sleeps;
  int looks = 0;
  // The hooks capture this object's address, so the clock must stay in place and outlive the host
  // that uses them. The first hook reads the time, the second sleeps until a moment.
  WindowHost::ClockHooks Hooks() {
    return {[this] {
              ++looks;
              now += 1us;
              return now;
            },
            [this](WindowHost::Clock::time_point t) {
              // A moment already past is no sleep: it is not recorded, and the time never goes
              // back.
              if (t > now) {
                sleeps.push_back(t - now);
                now = t;
              }
            }};
  }
  // Counts the offset from the present reading, without the microsecond that a look through the
  // hooks would add.
  target::Nanoseconds Ns(std::chrono::nanoseconds offset) const { return (now + offset).time_since_epoch().count(); }
};

TEST(WindowHost, WaitsSleepAndSpinTheLastStretchOnlyForPreciseMoments) {
  target::InputLink link;
  target::FrameMailbox frames;
  FakeClock clock;
  WindowHost host(link, frames, clock.Hooks());
  const auto base = clock.now;
  host.WaitUntil(clock.Ns(20ms), true);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_LT(clock.sleeps[0], 20ms);  // woke early to spin the last stretch exactly
  // The sleep alone falls short of this; the looks of the spin, 1 us each, make up the rest.
  EXPECT_GE(clock.now - base, 20ms);
  clock.sleeps.clear();
  // The first wait's spin has already added looks, so only those from here on count for the
  // second.
  const int looksBefore = clock.looks;
  host.WaitUntil(clock.Ns(20ms), false);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_LE(clock.looks - looksBefore, 2);  // no spinning while the show only polls
  host.WaitUntil(target::Pacer::kNever, true);  // halted: a look now and then, no spin
  // The list was not cleared after the second wait, so the halted wait's sleep is its second
  // entry. kNever names no moment to sleep to, and the length is the host's own constant.
  ASSERT_EQ(clock.sleeps.size(), 2u);
  EXPECT_EQ(clock.sleeps[1], std::chrono::nanoseconds(WindowHost::kHaltedLookNs));
}

TEST(InputLink, EventsReachTheKeyboardInOrderAndWakeASleeper) {
  target::InputLink link;
  std::thread presser([&] {
    link.Push({target::KeyEvent::Kind::kPress, 0x1E, false, {}});
    link.Push({target::KeyEvent::Kind::kKeystroke, 0, false, {'a', 0x1E}});
    link.Push({target::KeyEvent::Kind::kRelease, 0x1E, false, {}});
  });
  // Without the events this would sleep for a minute.
  link.SleepUntil(std::chrono::steady_clock::now() + 60s);
  // With the thread finished all three events have been pushed, so the checks below do not hang on
  // timing.
  presser.join();
  target::Keyboard kb;
  while (!link.DeliverTo(kb)) link.SleepUntil(std::chrono::steady_clock::now() + 60s);
  link.DeliverTo(kb);
  // 0x9E is 0x1E with bit 7 set, the release code. Finding it last shows that the release was not
  // delivered ahead of the press.
  EXPECT_EQ(kb.port60(), 0x9E);
  EXPECT_EQ(kb.TakeCharacter(), 'a');
  // False says that nothing was waiting: the earlier deliveries took all there was.
  EXPECT_FALSE(link.DeliverTo(kb));
}

TEST(WindowHost, EachRetracePublishesItsFrameAndKeysHeldAreReleasedOnFocusLoss) {
  target::InputLink link;
  int notified = 0;
  // Counts the mailbox's notifications, to show further down that one retrace makes one.
  target::FrameMailbox frames([&] { ++notified; });
  FakeClock clock;
  WindowHost host(link, frames, clock.Hooks());
  target::LiveRun run({}, host, target::LiveHost::Calls::kEveryAdvance);
  ASSERT_TRUE(run.PowerOn());
  target::Machine& machine = run.machine();
  machine.console().Write("hi");
  // Stops at the very next retrace, after the text was written, so one frame is published and it
  // holds the text.
  machine.AdvanceTo(machine.NextRetraceNs());
  target::Frame f;
  ASSERT_TRUE(frames.TakeNewest(f));
  EXPECT_EQ(f.index, machine.retraceIndex());
  // A text cell keeps its character in the low byte and its colours in the high one.
  EXPECT_EQ(f.text[0] & 0xFF, 'h');
  // A frame can be taken once; until another retrace the mailbox has nothing new.
  EXPECT_FALSE(frames.TakeNewest(f));
  EXPECT_EQ(notified, 1);

  target::SdlKeyTranslator keys(link);
  SDL_KeyboardEvent down{};
  down.keysym.scancode = SDL_SCANCODE_A;
  keys.KeyDown(down);
  // KeyDown only puts the event into the link; the key reaches the machine's keyboard as the
  // machine advances.
  machine.Advance(1000);
  EXPECT_TRUE(machine.keyboard().isDown(0x1E));
  keys.FocusLost();
  // The key is held down for at least the tap time, so a shorter advance could still find it
  // pressed.
  machine.Advance(target::LiveInput::kTapHoldNs);  // a focus lost at once is a quick tap
  EXPECT_FALSE(machine.keyboard().isDown(0x1E));
  EXPECT_EQ(machine.keyboard().port60(), 0x9E);
}

// What a sequence of SDL key events leaves in the BIOS buffer and at port 60h.
struct KeyCase {
  const char* what;
  SDL_Scancode scancode;
  std::uint16_t mod;
  const char* text;  // the text input SDL sends after the key, or nullptr
  // The code read at port 60h after the press; the release must read as the same code with bit 7
  // set.
  std::uint8_t port60;
  // What the BIOS buffer must hold, as character and scan code; empty for a modifier alone.
  std::vector<target::Keystroke> keystrokes;
  bool breaks = false;
};

TEST(SdlKeys, KeysBecomeSetOneCodesAndBiosKeystrokes) {
  // The scan code follows the key's place and the character follows the text: the Y key typing z
  // gives 'z' with 0x15. Keys without text need their character worked out from the key and
  // modifiers: Ctrl-D gives 4, D being the fourth letter, while Alt-X and the cursor keys give 0
  // and are known by the scan code alone.
  const KeyCase cases[] = {
      {"a letter", SDL_SCANCODE_A, 0, "a", 0x1E, {{'a', 0x1E}}},
      {"a shifted digit", SDL_SCANCODE_4, KMOD_LSHIFT, "$", 0x05, {{'$', 0x05}}},
      {"text from another layout", SDL_SCANCODE_Y, 0, "z", 0x15, {{'z', 0x15}}},
      {"Enter", SDL_SCANCODE_RETURN, 0, nullptr, 0x1C, {{'\r', 0x1C}}},
      {"ESC", SDL_SCANCODE_ESCAPE, 0, nullptr, 0x01, {{27, 0x01}}},
      {"Backspace", SDL_SCANCODE_BACKSPACE, 0, nullptr, 0x0E, {{8, 0x0E}}},
      {"F1", SDL_SCANCODE_F1, 0, nullptr, 0x3B, {{0, 0x3B}}},
      {"F12", SDL_SCANCODE_F12, 0, nullptr, 0x58, {{0, 0x58}}},
      {"cursor up", SDL_SCANCODE_UP, 0, nullptr, 0x48, {{0, 0x48}}},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, 0, "+", 0x4E, {{'+', 0x4E}}},
      {"keypad 8 without NumLock", SDL_SCANCODE_KP_8, 0, nullptr, 0x48, {{0, 0x48}}},
      {"keypad 8 with NumLock", SDL_SCANCODE_KP_8, KMOD_NUM, "8", 0x48, {{'8', 0x48}}},
      {"Shift alone", SDL_SCANCODE_LSHIFT, 0, nullptr, 0x2A, {}},
      {"Ctrl and a letter", SDL_SCANCODE_D, KMOD_LCTRL, nullptr, 0x20, {{4, 0x20}}},
      {"Alt and a letter", SDL_SCANCODE_X, KMOD_LALT, nullptr, 0x2D, {{0, 0x2D}}},
      {"Ctrl-C", SDL_SCANCODE_C, KMOD_LCTRL, nullptr, 0x2E, {{3, 0x2E}}, true},
      {"Ctrl-Break", SDL_SCANCODE_PAUSE, KMOD_RCTRL, nullptr, 0x46, {{0, 0}}, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new link, translator and keyboard for each row, so that no held key, waiting keystroke or
    // break request carries over into the next.
    target::InputLink link;
    target::SdlKeyTranslator keys(link);
    SDL_KeyboardEvent e{};
    e.keysym.scancode = c.scancode;
    e.keysym.mod = c.mod;
    keys.KeyDown(e);
    // SDL sends text as an event of its own after the key, so a letter takes both calls. Both are
    // made before the delivery, and the keystroke must still appear only once.
    if (c.text) keys.TextInput(c.text, c.mod);
    target::Keyboard kb;
    link.DeliverTo(kb);
    EXPECT_EQ(kb.port60(), c.port60);
    std::vector<std::pair<int, int>> got, expected;
    // Emptying the buffer catches a keystroke too many as well as one too few.
    while (kb.buffered() > 0) {
      const auto k = kb.TakeKeystroke();
      got.emplace_back(k.character, k.scanCode);
    }
    for (const auto& k : c.keystrokes) expected.emplace_back(k.character, k.scanCode);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(kb.breakRequested(), c.breaks);
    keys.KeyUp(e);
    link.DeliverTo(kb);
    // A's 0x1E becomes 0x9E and Ctrl-Break's 0x46 becomes 0xC6.
    EXPECT_EQ(kb.port60(), c.port60 | 0x80);
  }
}

TEST(Screenshot, NumberedNamesNeverOverwriteAndTheImageIsFourByThree) {
  testing_support::TempDir dir;
  // Takes number 2 before the first save, so the saves must use 1 and then step over to 3.
  dir.Write("xmas93-0002.png", {'k', 'e', 'e', 'p'});
  target::Frame f;
  f.mode = target::VideoMode::kGraphics320x200;
  // The pixels are only indexes into this palette, so without it 4 and 15 would not come out as
  // red and white.
  f.dac = target::DefaultGraphicsPalette();
  f.pixels.fill(4);  // red
  f.pixels[0] = 15;  // a white top-left pixel
  EXPECT_EQ(target::SaveNumberedScreenshot(f, dir.path()), "xmas93-0001.png");
  EXPECT_EQ(target::SaveNumberedScreenshot(f, dir.path()), "xmas93-0003.png");
  // The name being skipped is not enough: the old file's bytes must be the same.
  EXPECT_EQ(dir.Read("xmas93-0002.png"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  const auto image = testing_support::ReadPng((dir.path() / "xmas93-0003.png").string());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1600);
  EXPECT_EQ(image->height, 1200);
  // One source pixel covers 5 x 6 screenshot pixels (1.2 times taller than wide).
  EXPECT_EQ(image->At(2, 2), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(image->At(800, 600), (std::array<int, 3>{170, 0, 0}));
}

}  // namespace
#endif  // XMAS93_HAVE_WINDOW
