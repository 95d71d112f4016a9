// The console's drawing: the palette grid shows the DAC it was given with the written entries
// outlined, the text says what the view holds, the picture shows through the grounds, and a
// layer blends only where it drew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "target/frontends/video/frame_scaler.h"
#include "target/frontends/video/overlay_blend.h"
#include "target/machine/scanout.h"
#include "target/runner/console/console_overlay.h"

namespace {

target::ConsoleView SampleView() {
  target::ConsoleView v;
  for (int i = 0; i < 256; ++i) {
    v.dac[3 * i] = static_cast<std::uint8_t>(i % 64);
    v.dac[3 * i + 1] = static_cast<std::uint8_t>((i / 4) % 64);
    v.dac[3 * i + 2] = static_cast<std::uint8_t>(63 - i % 64);
  }
  for (int i = 50; i <= 164; i += 3) v.dacWritten.set(static_cast<std::size_t>(i));
  v.nowNs = 12'345'678'901;
  v.frame = 865;
  v.chapter = {10'000'000'000, 700, "Cop.Dat"};
  v.chapterNumber = 3;
  v.chapters = {{0, 0, "power on"}, {5'000'000'000, 350, "DATA1"}, v.chapter};
  v.timelineEndNs = 20'000'000'000;
  v.music.playing = true;
  v.music.order = 3;
  v.music.songLength = 25;
  v.music.pattern = 1;
  v.music.row = 23;
  v.music.speed = 6;
  v.music.tempo = 125;
  return v;
}

std::uint32_t DacArgb(const target::DacTable& dac, int e) {
  return 0xFF000000u | std::uint32_t{target::DacTo8Bit(dac[3 * e])} << 16 |
         std::uint32_t{target::DacTo8Bit(dac[3 * e + 1])} << 8 | target::DacTo8Bit(dac[3 * e + 2]);
}

// At the sizes the shots, the video and a window use: every cell's middle is its entry's
// colour; a written cell's corner is a mark unlike its colour, an unwritten one's is its colour.
TEST(ConsoleOverlay, PaletteCellsShowTheDacAndOutlineTheEntriesWritten) {
  const target::ConsoleView v = SampleView();
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1600, 1200}, std::pair{1920, 1080}}) {
    target::OverlayLayer layer(w, h);
    target::DrawConsole(v, layer);
    const target::ConsoleLayout l = target::LayoutConsole(w, h, v);
    for (int e = 0; e < 256; ++e) {
      const int x = l.paletteGrid.x + (e % 16) * l.paletteCell, y = l.paletteGrid.y + (e / 16) * l.paletteCell;
      const std::uint32_t colour = DacArgb(v.dac, e);
      ASSERT_EQ(layer.pixel(x + l.paletteCell / 2, y + l.paletteCell / 2), colour) << w << " entry " << e;
      if (v.dacWritten.test(static_cast<std::size_t>(e)))
        ASSERT_NE(layer.pixel(x, y), colour) << w << " entry " << e;
      else
        ASSERT_EQ(layer.pixel(x, y), colour) << w << " entry " << e;
    }
  }
}

// A text line is drawn as the same characters alone would be: compare the status and music
// panels with the strings the view should give.
TEST(ConsoleOverlay, StatusAndMusicLinesSayWhatTheViewHolds) {
  const target::ConsoleView v = SampleView();
  target::OverlayLayer layer(640, 480);
  target::DrawConsole(v, layer);
  const target::ConsoleLayout l = target::LayoutConsole(640, 480, v);
  struct Case {
    target::Rect panel;
    int line;
    std::string text;
  };
  const Case cases[] = {
      {l.status, 0, "   12.346 s  frame 865"},
      {l.status, 2, "3 Cop.Dat"},
      {l.music, 0, "order   3/25  pattern   1  row 23"},
      {l.music, 1, "speed  6  tempo 125"},
  };
  for (const Case& c : cases) {
    target::OverlayLayer expected(640, 480);
    const int x = c.panel.x + 4, y = c.panel.y + 4 + 10 * c.line;
    const int end = expected.Text(x, y, c.text, 0xFFFFFFFFu, 1);
    for (int py = y; py < y + 8; ++py)
      for (int px = x; px < end; ++px)
        ASSERT_EQ(layer.pixel(px, py) >> 24 == 0xFF && (layer.pixel(px, py) & 0xFFFFFF) != 0,
                  expected.pixel(px, py) != 0)
            << c.text << " at " << px - x << "," << py - y;
  }
}

// Blending touches only the panels, leaves the picture visible through a ground, and gives
// the same result on RGB as on the video's YUV planes (within the conversion's rounding).
TEST(ConsoleOverlay, BlendingChangesOnlyThePanelsAndLetsThePictureShowThrough) {
  const target::ConsoleView v = SampleView();
  const int w = 640, h = 480;
  target::OverlayLayer layer(w, h);
  target::DrawConsole(v, layer);
  const target::ConsoleLayout l = target::LayoutConsole(w, h, v);
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * h, 0xFF80C040u);
  layer.BlendOnto(picture.data());
  auto inside = [](const target::Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool panel = inside(l.status, x, y) || inside(l.palette, x, y) || inside(l.music, x, y) ||
                         inside(l.timeline, x, y);
      if (!panel) {
        ASSERT_EQ(picture[static_cast<std::size_t>(y) * w + x], 0xFF80C040u) << x << "," << y;
      }
    }
  // A ground pixel: darker than the picture, yet not black.
  const std::uint32_t ground = picture[static_cast<std::size_t>(l.status.y + 1) * w + l.status.x + 1];
  EXPECT_LT(ground >> 8 & 0xFF, 0xC0u);
  EXPECT_GT(ground >> 8 & 0xFF, 0u);

  std::vector<std::uint8_t> planes(3 * static_cast<std::size_t>(w) * h);
  std::uint8_t yuv[3];
  target::RgbToYuv(0x80, 0xC0, 0x40, yuv);
  for (int p = 0; p < 3; ++p) std::fill_n(planes.begin() + p * w * h, w * h, yuv[p]);
  target::BlendOntoYuv(layer, planes.data());
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) {
      const std::uint32_t rgb = picture[static_cast<std::size_t>(y) * w + x];
      target::RgbToYuv(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                       static_cast<int>(rgb & 0xFF), yuv);
      for (int p = 0; p < 3; ++p)
        ASSERT_NEAR(planes[static_cast<std::size_t>(p * w * h + y * w + x)], yuv[p], 2) << x << "," << y << " plane " << p;
    }
}

// The timeline maps its bar onto the run so far, ends included, and back.
TEST(ConsoleOverlay, TimelineBarMapsOntoTheRunSoFar) {
  const target::ConsoleView v = SampleView();
  const target::ConsoleLayout l = target::LayoutConsole(640, 480, v);
  const target::Rect& bar = l.timelineBar;
  EXPECT_EQ(target::TimelineMoment(l, v, bar.x - 50), 0);
  EXPECT_EQ(target::TimelineMoment(l, v, bar.x + bar.width + 50), v.timelineEndNs);
  const target::Nanoseconds middle = target::TimelineMoment(l, v, bar.x + (bar.width - 1) / 2);
  EXPECT_NEAR(static_cast<double>(middle), v.timelineEndNs / 2.0, v.timelineEndNs / static_cast<double>(bar.width));
}

TEST(MusicView, NoteNamesFollowTheTrackersThreeOctavesAtTheNearestPeriod) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0, "---"}, {856, "C-1"}, {808, "C#1"}, {428, "C-2"}, {214, "C-3"}, {113, "B-3"}, {100, "B-3"},
      {1000, "C-1"}, {240, "A#2"}, {226, "B-2"}, {435, "C-2"}, {339, "E-2"}};
  for (const auto& [period, name] : cases) {
    char out[4];
    target::NoteName(period, out);
    EXPECT_STREQ(out, name) << period;
  }
}

}  // namespace
