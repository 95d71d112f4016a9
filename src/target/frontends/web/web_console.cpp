// The console's C API for the page, over the live run's ConsoleSession. The page's one thread
// calls these between the show's turns; what they post is carried out at the show's next turn
// (WebHost::Collect), as the window's keys are on its show thread.
#include "target/frontends/web/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "target/runner/console/console_controls.h"
#include "target/runner/console/console_overlay.h"
#include "target/runner/console/console_session.h"
#include "target/runner/live_run.h"
#include "target/runner/console/overlay_layer.h"
#include "target/runner/key_router.h"

namespace target {
namespace {

struct WebConsole {
  std::unique_ptr<ConsoleSession> session;
  LiveRun* run = nullptr;
  std::optional<OverlayLayer> layer;
  std::vector<std::uint8_t> rgba;     // the layer as the page's canvas takes it
  std::vector<Rect> rgbaDrawn;        // where it holds anything
  std::vector<double> chapterStarts;  // the timeline's chapters, emulated ns
  std::string chapterLabels;          // their labels, one a line
  std::vector<HostKeyHelp> pageKeys = FrontEndKeysHelp(FrontEnd::kPage);  // for the help beside the console's
};
WebConsole c;

// A layer pixel for a canvas drawn over the picture: the ground (the picture beneath at a
// quarter of its brightness) becomes black at three quarters' cover.
void LayerToRgba(const OverlayLayer& layer) {
  const std::size_t bytes = static_cast<std::size_t>(layer.width()) * layer.height() * 4;
  if (c.rgba.size() != bytes) {
    c.rgba.assign(bytes, 0);
  } else {  // only where the last drawing was: the rest is transparent already
    for (const Rect& r : c.rgbaDrawn)
      for (int y = r.y; y < r.y + r.height; ++y)
        std::memset(&c.rgba[(static_cast<std::size_t>(y) * layer.width() + r.x) * 4], 0, static_cast<std::size_t>(r.width) * 4);
  }
  c.rgbaDrawn = layer.drawn();
  for (const Rect& r : layer.drawn())
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        const std::uint32_t p = layer.pixel(x, y);
        const std::uint32_t alpha = p >> 24;
        if (alpha == 0) continue;
        std::uint8_t* out = &c.rgba[(static_cast<std::size_t>(y) * layer.width() + x) * 4];
        if (alpha == 255) {
          out[0] = static_cast<std::uint8_t>(p >> 16);
          out[1] = static_cast<std::uint8_t>(p >> 8);
          out[2] = static_cast<std::uint8_t>(p);
          out[3] = 255;
        } else {
          out[0] = out[1] = out[2] = 0;
          out[3] = 191;
        }
      }
}

}  // namespace

ConsoleSession& AttachWebConsole(LiveRun& run) {
  c.session = std::make_unique<ConsoleSession>(run);
  c.run = &run;
  return *c.session;
}

void DetachWebConsole() {
  c.session.reset();
  c.run = nullptr;
}

void PostConsoleAction(ConsoleAction action) {
  if (c.session) c.session->Post(action);
}

}  // namespace target

using namespace target;

extern "C" {

// A button under the canvas, by the name of the console key it stands for: what the key does.
// 0 for a name no key has.
EMSCRIPTEN_KEEPALIVE int xmas93_console_button(const char* name) {
  const ConsoleKey* key = ConsoleKeyNamed(name ? name : "");
  if (!key) return 0;
  PostConsoleAction(key->action);
  return 1;
}

// The scrubber: the run goes to emulated `ns` (from power-on with the input kept before it, or
// on from the present with no new input).
EMSCRIPTEN_KEEPALIVE void xmas93_console_seek(double ns) {
  if (c.run && ns >= 0) c.run->RequestRestart(static_cast<Nanoseconds>(ns));
}

// Counts every change of what the console shows: the page draws its layer again only then.
EMSCRIPTEN_KEEPALIVE double xmas93_console_changes() {
  return c.session ? static_cast<double>(c.session->changes()) : 0;
}
// Whether the console or its help is on.
EMSCRIPTEN_KEEPALIVE int xmas93_console_visible() { return c.session && c.session->visible() ? 1 : 0; }

// The viewer's state as the buttons and the scrubber show it: [paused, slow-motion divisor, the
// frame on show (emulated ns), the furthest moment reached (ns), console shown, help shown].
EMSCRIPTEN_KEEPALIVE const double* xmas93_console_state() {
  static double state[6];
  if (!c.session) return nullptr;
  const ConsoleView view = c.session->View({});
  state[0] = view.paused ? 1 : 0;
  state[1] = view.slowDivisor;
  state[2] = static_cast<double>(view.nowNs);
  state[3] = static_cast<double>(std::max(view.timelineEndNs, view.nowNs));
  state[4] = view.showPanels ? 1 : 0;
  state[5] = view.showHelp ? 1 : 0;
  return state;
}

// The chapters reached in any run so far: how many, their starts (ns) and their labels (one a
// line), valid until the next call.
EMSCRIPTEN_KEEPALIVE int xmas93_console_chapters() {
  c.chapterStarts.clear();
  c.chapterLabels.clear();
  if (!c.session) return 0;
  for (const Chapter& chapter : c.session->View({}).chapters) {
    c.chapterStarts.push_back(static_cast<double>(chapter.startNs));
    c.chapterLabels.append(chapter.label);
    c.chapterLabels.push_back('\n');
  }
  return static_cast<int>(c.chapterStarts.size());
}
EMSCRIPTEN_KEEPALIVE const double* xmas93_console_chapter_starts() { return c.chapterStarts.data(); }
EMSCRIPTEN_KEEPALIVE const char* xmas93_console_chapter_labels() { return c.chapterLabels.c_str(); }

// The console drawn on a layer of the page's overlay canvas (width x height), as RGBA; null while
// nothing of it is shown. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* xmas93_console_overlay(int width, int height) {
  if (!c.session || !c.session->visible() || width <= 0 || height <= 0) return nullptr;
  if (!c.layer || c.layer->width() != width || c.layer->height() != height) c.layer.emplace(width, height);
  DrawConsole(c.session->View(ConsoleHelp(c.pageKeys)), *c.layer);
  LayerToRgba(*c.layer);
  return c.rgba.data();
}

}  // extern "C"
