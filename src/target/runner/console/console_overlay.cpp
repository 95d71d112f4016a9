/*
 * Draws the console as filled rectangles and text on an overlay layer, from nothing but a
 * ConsoleView. DrawConsole clears the layer, has LayoutConsole place the panels for the layer's
 * size, then calls one drawing function for each panel. Sizes are counted in design units and
 * multiplied by the layout's whole-number unit, so new drawing code has to scale its offsets too.
 * TimelineX and TimelineMoment convert between time and pixels over the same span, so that a click
 * agrees with the bar as drawn.
 */
#include "target/runner/console/console_overlay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "target/machine/scanout.h"

namespace target {
namespace {

constexpr std::uint32_t kGround = kOverlayGround;  // the picture shows through, darkened
constexpr std::uint32_t kText = 0xFFE8E8E8u;
constexpr std::uint32_t kDim = 0xFF98A0A8u;
constexpr std::uint32_t kAccent = 0xFFFFD040u;
constexpr std::uint32_t kMeter = 0xFF40D060u;
constexpr std::uint32_t kMeterHot = 0xFFF05030u;
constexpr std::uint32_t kBarPlayed = 0xFF3C78D8u;
constexpr std::uint32_t kBarAhead = 0xFF505860u;

// In design units: an 8-unit glyph on a 10-unit line pitch leaves 2 units between lines.
constexpr int kGlyph = 8, kLine = 10, kPad = 4, kMargin = 4;
constexpr int kStatusColumns = 32, kStatusLines = 5;
constexpr int kMusicColumns = 38, kMusicLines = 6;
constexpr int kMeterCells = 16;
constexpr int kHelpKeyColumns = 17;  // "PrtScr, Ctrl+F5" and a space

// Each entry is three consecutive components, red, green and blue, widened to 8 bits and packed as
// opaque ARGB.
std::uint32_t DacArgb(const DacTable& dac, int entry) {
  return 0xFF000000u | std::uint32_t{DacTo8Bit(dac[3 * entry])} << 16 |
         std::uint32_t{DacTo8Bit(dac[3 * entry + 1])} << 8 | DacTo8Bit(dac[3 * entry + 2]);
}

// A mark that shows on any colour: black on light entries, white on dark ones.
std::uint32_t Contrast(std::uint32_t argb) {
  // The weights add up to 1000, so the result stays within 0 to 255. Pure green gives 587 * 255 /
  // 1000 = 149 and so gets a black mark.
  const int luma = (299 * static_cast<int>(argb >> 16 & 0xFF) + 587 * static_cast<int>(argb >> 8 & 0xFF) +
                    114 * static_cast<int>(argb & 0xFF)) / 1000;
  return luma > 128 ? 0xFF000000u : 0xFFFFFFFFu;
}

std::string Format(const char* format, auto... values) {
  char line[128];
  // Longer text is cut at 127 characters, never written past the buffer.
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

Rect Panel(int x, int y, int columns, int lines, int u) {
  // The last line needs no gap below it, so one gap is taken off: 32 columns by 5 lines come to
  // 264 by 56 units.
  return {x, y, (columns * kGlyph + 2 * kPad) * u, (lines * kLine + 2 * kPad - (kLine - kGlyph)) * u};
}

class Painter {
 public:
  Painter(OverlayLayer& layer, int unit) : layer_(layer), u_(unit) {}
  void Line(const Rect& panel, int line, std::string_view text, std::uint32_t colour = kText, int column = 0) {
    layer_.Text(panel.x + (kPad + column * kGlyph) * u_, panel.y + (kPad + line * kLine) * u_, text, colour, u_);
  }
  OverlayLayer& layer() { return layer_; }
  int u() const { return u_; }

 private:
  OverlayLayer& layer_;
  int u_;
};

void DrawStatus(const ConsoleView& v, const Rect& r, Painter& p) {
  p.layer().Fill(r, kGround);
  const double seconds = static_cast<double>(v.nowNs) / kNanosecondsPerSecond;
  p.Line(r, 0, Format("%9.3f s  frame %llu", seconds, static_cast<unsigned long long>(v.frame)));
  p.Line(r, 1, Format("%.3f Hz, show %d frames/s", v.refreshHz, v.retraceWaitsPerSecond));
  std::string label = v.chapter.label;
  // Twelve characters after a two-digit number and a space end at column 15, clear of the step
  // text at column 16.
  if (label.size() > 12) label.resize(12);
  p.Line(r, 2, Format("%d %-12s", v.chapterNumber, label.c_str()), kAccent);
  const std::string step = v.steps.retraceWaits > 0
                               ? Format("step %llu", static_cast<unsigned long long>(v.steps.retraceWaits))
                               : Format("wait %llu", static_cast<unsigned long long>(v.steps.millisecondWaits));
  p.Line(r, 2, step, kText, 16);
  p.Line(r, 3, Format("key %02X%s", v.lastScanCode, (v.lastScanCode & 0x80) ? " up" : ""));
  std::string watching;
  if (v.paused) watching = "PAUSED";
  else if (v.slowDivisor > 1) watching = Format("1/%d speed", v.slowDivisor);
  else watching = "playing";
  p.Line(r, 4, watching, v.paused || v.slowDivisor > 1 ? kAccent : kDim);
  // The hint is 12 characters long, so this start column sets it flush with the panel's right edge
  // of text.
  if (!v.help.empty()) p.Line(r, 4, "Ctrl+F1 help", kDim, kStatusColumns - 12);
}

void DrawPalette(const ConsoleView& v, const ConsoleLayout& l, Painter& p) {
  p.layer().Fill(l.palette, kGround);
  p.Line(l.palette, 0, "DAC", kText);
  p.Line(l.palette, 0, Format("%3zu written", v.dacWritten.count()), kDim, 5);
  const int u = l.unit, cell = l.paletteCell;
  for (int entry = 0; entry < 256; ++entry) {
    const int x = l.paletteGrid.x + (entry % 16) * cell, y = l.paletteGrid.y + (entry / 16) * cell;
    const std::uint32_t colour = DacArgb(v.dac, entry);
    const int size = cell - u;  // a gap of one unit between cells
    if (v.dacWritten.test(static_cast<std::size_t>(entry))) {
      // An outline is made by filling the whole cell with the contrast colour and then a smaller
      // square with the entry's own. At unit 1 that is a 7-pixel square with a 5-pixel centre.
      p.layer().Fill({x, y, size, size}, Contrast(colour));
      p.layer().Fill({x + u, y + u, size - 2 * u, size - 2 * u}, colour);
    } else {
      p.layer().Fill({x, y, size, size}, colour);
    }
  }
}

void DrawMusic(const ConsoleView& v, const ConsoleLayout& l, Painter& p) {
  const Rect& r = l.music;
  p.layer().Fill(r, kGround);
  const MusicView& m = v.music;
  if (!m.playing) {
    p.Line(r, 0, "music: none playing", kDim);
    return;
  }
  p.Line(r, 0, Format("order %3d/%-3d pattern %3d  row %2d", m.order, m.songLength, m.pattern, m.row));
  p.Line(r, 1, Format("speed %2d  tempo %3d", m.speed, m.tempo), kDim);
  const int u = l.unit;
  for (int c = 0; c < 4; ++c) {
    const ChannelView& ch = m.channels[static_cast<std::size_t>(c)];
    char note[4];
    NoteName(ch.period, note);
    p.Line(r, 2 + c, Format("%d %s %02u v%02u", c + 1, note, ch.sample, ch.volume));
    // The meter: 16 cells, the top quarter hot.
    const int lit = (ch.meter * kMeterCells + 254) / 255;
    const int x0 = r.x + (kPad + 16 * kGlyph) * u, y0 = r.y + (kPad + (2 + c) * kLine) * u;
    // The lit count is rounded up, so the faintest level still shows: a meter of 1 lights one
    // cell, 255 lights all 16 and 0 none. Cells 12 to 15 use the hot colour.
    for (int k = 0; k < kMeterCells; ++k) {
      const std::uint32_t colour = k >= lit ? kBarAhead : (k >= kMeterCells * 3 / 4 ? kMeterHot : kMeter);
      p.layer().Fill({x0 + k * 8 * u, y0 + u, 6 * u, 6 * u}, colour);
    }
  }
}

int TimelineX(const ConsoleLayout& l, Nanoseconds span, Nanoseconds t) {
  // With no time to spread over the bar, everything sits at its left edge, which also avoids
  // dividing by zero.
  if (span <= 0) return l.timelineBar.x;
  // The product is formed in 128 bits so that nanoseconds times pixels cannot overflow. Scaling by
  // width - 1 puts the end of the span on the bar's last pixel, not one beyond it.
  const auto offset = static_cast<__int128>(std::clamp<Nanoseconds>(t, 0, span)) * (l.timelineBar.width - 1) / span;
  return l.timelineBar.x + static_cast<int>(offset);
}

Nanoseconds TimelineSpan(const ConsoleView& v) {
  Nanoseconds span = std::max(v.timelineEndNs, v.nowNs);
  // Chapters known from an earlier run may start after the present, and the span must reach them
  // or their ticks would pile up at the right end.
  for (const Chapter& c : v.chapters) span = std::max(span, c.startNs);
  return span;
}

void DrawTimeline(const ConsoleView& v, const ConsoleLayout& l, Painter& p) {
  p.layer().Fill(l.timeline, kGround);
  const int u = l.unit;
  const Rect& bar = l.timelineBar;
  const Nanoseconds span = TimelineSpan(v);
  const int now = TimelineX(l, span, v.nowNs);
  p.layer().Fill({bar.x, bar.y, now - bar.x, bar.height}, kBarPlayed);
  p.layer().Fill({now, bar.y, bar.x + bar.width - now, bar.height}, kBarAhead);
  // Chapter ticks, and each label where it fits before the next one.
  const int labelY = l.timeline.y + kPad * u;
  for (std::size_t i = 0; i < v.chapters.size(); ++i) {
    const int x = TimelineX(l, span, v.chapters[i].startNs);
    const int next = i + 1 < v.chapters.size() ? TimelineX(l, span, v.chapters[i + 1].startNs)
                                               : bar.x + bar.width;
    const bool current = v.chapters[i].startNs == v.chapter.startNs;
    p.layer().Fill({x, bar.y - 2 * u, u, bar.height + 2 * u}, current ? kAccent : kText);
    std::string label = v.chapters[i].label;
    // The characters that fit before the next tick: with ticks 100 pixels apart at unit 1, (100 -
    // 2) / 8 gives 12. Crowded chapters keep their tick but lose the label.
    const int room = (next - x - 2 * u) / (kGlyph * u);
    if (room <= 0) continue;
    if (static_cast<int>(label.size()) > room) label.resize(static_cast<std::size_t>(room));
    p.layer().Text(x + u, labelY, label, current ? kAccent : kDim, u);
  }
  // Drawn last, and taller than the ticks, so the present stays visible on top of them.
  p.layer().Fill({now - u, bar.y - 2 * u, 2 * u, bar.height + 4 * u}, 0xFFFFFFFFu);
}

void DrawHelp(const ConsoleView& v, const ConsoleLayout& l, Painter& p) {
  p.layer().Fill(l.help, kGround);
  p.Line(l.help, 0, "Host keys (the show never sees them)", kAccent);
  for (std::size_t i = 0; i < v.help.size(); ++i) {
    // Rows start at 2, below the title and a blank line; LayoutConsole adds the same 2 to the
    // panel's height.
    p.Line(l.help, static_cast<int>(i) + 2, v.help[i].keys, kText);
    p.Line(l.help, static_cast<int>(i) + 2, v.help[i].what, kDim, kHelpKeyColumns);
  }
}

}  // namespace

ConsoleLayout LayoutConsole(int width, int height, const ConsoleView& view) {
  ConsoleLayout l;
  // The tighter direction decides: 1920x1080 gives min(3, 2) = 2. Layers under 640x480 still get
  // 1, as a unit of 0 would make every panel vanish.
  const int u = l.unit = std::max(1, std::min(width / 640, height / 480));
  const int margin = kMargin * u;
  l.status = Panel(margin, margin, kStatusColumns, kStatusLines, u);
  l.paletteCell = 8 * u;
  const int gridSide = 16 * l.paletteCell;
  l.palette = {width - margin - gridSide - 2 * kPad * u, margin, gridSide + 2 * kPad * u,
               gridSide + (2 * kPad + kLine) * u};
  l.paletteGrid = {l.palette.x + kPad * u, l.palette.y + (kPad + kLine) * u, gridSide, gridSide};
  const int timelineHeight = (2 * kPad + kGlyph + 4 + 6) * u;
  l.timeline = {margin, height - margin - timelineHeight, width - 2 * margin, timelineHeight};
  l.timelineBar = {l.timeline.x + kPad * u, l.timeline.y + (kPad + kGlyph + 4) * u, l.timeline.width - 2 * kPad * u,
                   6 * u};
  l.music = Panel(margin, 0, kMusicColumns, kMusicLines, u);
  // Placed only now because it stands on top of the timeline and needs its own height.
  l.music.y = l.timeline.y - margin - l.music.height;
  int helpColumns = 36;
  for (const HostKeyHelp& k : view.help)
    helpColumns = std::max(helpColumns, kHelpKeyColumns + static_cast<int>(k.what.size()));
  l.help = Panel(0, 0, helpColumns, static_cast<int>(view.help.size()) + 2, u);
  l.help.x = (width - l.help.width) / 2;
  l.help.y = (height - l.help.height) / 2;
  return l;
}

void DrawConsole(const ConsoleView& view, OverlayLayer& layer) {
  // Clearing comes before the flags are looked at, so hiding everything leaves an empty layer
  // rather than the previous drawing.
  layer.Clear();
  const ConsoleLayout l = LayoutConsole(layer.width(), layer.height(), view);
  Painter p(layer, l.unit);
  if (view.showPanels) {
    DrawStatus(view, l.status, p);
    DrawPalette(view, l, p);
    DrawMusic(view, l, p);
    DrawTimeline(view, l, p);
  }
  // Help comes after the panels because it is centred and may cover them.
  if (view.showHelp) DrawHelp(view, l, p);
}

Nanoseconds TimelineMoment(const ConsoleLayout& layout, const ConsoleView& view, int x) {
  // The inverse of TimelineX, so the view should be the one that was drawn. Points outside the bar
  // count as its ends; on a 601-pixel bar over 60 s, offset 300 gives 30 s.
  const Nanoseconds span = TimelineSpan(view);
  const int offset = std::clamp(x - layout.timelineBar.x, 0, layout.timelineBar.width - 1);
  if (layout.timelineBar.width <= 1) return 0;
  return static_cast<Nanoseconds>(static_cast<__int128>(offset) * span / (layout.timelineBar.width - 1));
}

}  // namespace target
