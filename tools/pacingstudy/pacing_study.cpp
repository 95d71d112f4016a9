// How the show looks on a 60 Hz display: runs the show headless from a script, keeps the
// frames of a stretch of it, and writes what a 60 Hz display would show — the newest frame at
// each vsync, or the two frames around it blended — beside the frames as made (70.086 Hz):
//   space-time.png   one scanline through the scroller per moment (time runs down, 360 rows a
//                    second): smooth motion is a straight slant, a dropped frame a step in it
//   band-<way>.png   the scroller band at eight vsyncs in a row, four times enlarged
// and prints how often frames are dropped at common refresh rates.
// Usage: pacingstudy DATA_DIR SCRIPT OUT_DIR [START_SECONDS [SECONDS]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control/entry.h"
#include "target/runner/scripted_host.h"
#include "target/runner/script.h"
#include "target/machine/machine.h"
#include "target/runner/png_writer.h"
#include "target/machine/scanout.h"
#include "target/frontends/video/display_pacing.h"
#include "target/frontends/video/video_writer.h"

namespace {

using target::Nanoseconds;

constexpr double kDisplayHz = 60.0;
constexpr int kRowsPerSecond = 360;  // six rows per 60 Hz vsync
constexpr int kBandTop = 176, kBandRows = 16;

struct Capture {
  Nanoseconds startNs = 0;  // time of frames[0]
  std::vector<target::Frame> frames;
  std::vector<std::vector<std::uint32_t>> images;
};

std::optional<Capture> RunAndCapture(const std::filesystem::path& data, const std::string& scriptText, double start,
                                     double seconds) {
  target::ScriptedHost host;
  std::string error;
  auto script = target::ParseScript(scriptText, error);
  if (!script) {
    std::fprintf(stderr, "pacingstudy: %s\n", error.c_str());
    return std::nullopt;
  }
  host.input() = std::move(script->input);
  target::MachineConfig config;
  config.directory = data;
  target::Machine machine(config, host);
  target::MachineInstallation installed(machine);
  Capture capture;
  const auto from = static_cast<Nanoseconds>(start * 1e9), to = static_cast<Nanoseconds>((start + seconds + 0.1) * 1e9);
  host.onRetrace = [&](target::Machine& m) {
    if (m.nowNs() < from) return;
    if (m.nowNs() > to) throw target::ProgramExit{0};
    if (capture.frames.empty()) capture.startNs = m.nowNs();
    capture.frames.emplace_back();
    target::TakeFrame(m, capture.frames.back());
  };
  try {
    ProgramEntry();
  } catch (const target::ProgramExit&) {
  }
  for (const auto& f : capture.frames) {
    capture.images.emplace_back();
    target::FrameToArgb(f, capture.images.back());
  }
  return capture;
}

enum class Way { kAsMade, kNewest, kBlend };

// The picture on show at `t` seconds after the first captured frame.
std::vector<std::uint32_t> OnShow(const Capture& c, Way way, double t) {
  const std::int64_t num = target::kVideoRateNumerator, den = target::kVideoRateDenominator;
  // Frame times are measured from the first captured retrace, whose index is known.
  const auto index0 = c.frames.front().index;
  const auto at = [&](double seconds) {
    return static_cast<Nanoseconds>(seconds * 1e9) + static_cast<Nanoseconds>(index0 * den * 1'000'000'000 / num);
  };
  const double shownAt = way == Way::kAsMade ? t : std::floor(t * kDisplayHz) / kDisplayHz;
  const auto pick = target::PickAtVsync(at(shownAt), num, den);
  const auto n = std::min<std::size_t>(pick.frame - index0, c.images.size() - 1);
  if (way != Way::kBlend || pick.weight == 0 || n + 1 >= c.images.size()) return c.images[n];
  std::vector<std::uint32_t> mixed;
  target::BlendImages(c.images[n], c.images[n + 1], pick.weight, mixed);
  return mixed;
}

// The scanline through the scroller band with the most text pixels.
int BusiestScrollerRow(const Capture& c) {
  int best = kBandTop, most = -1;
  for (int y = kBandTop; y < kBandTop + kBandRows; ++y) {
    int count = 0;
    for (const auto& f : c.frames)
      for (int x = 0; x < target::kGraphicsWidth; ++x) count += f.pixels[static_cast<std::size_t>(y * 320 + x)] == 254;
    if (count > most) most = count, best = y;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: pacingstudy DATA_DIR SCRIPT OUT_DIR [START_SECONDS [SECONDS]]\n");
    return 64;
  }
  const std::filesystem::path data = std::filesystem::absolute(argv[1]), out = std::filesystem::absolute(argv[3]);
  std::ifstream in(argv[2]);
  std::stringstream text;
  text << in.rdbuf();
  const double start = argc > 4 ? std::atof(argv[4]) : 50.0, seconds = argc > 5 ? std::atof(argv[5]) : 0.5;

  for (const double hz : {60.0, 59.94, 50.0, 75.0, 120.0, 144.0}) {
    const auto j = target::CountJudder(target::kVideoRateNumerator, target::kVideoRateDenominator, hz, 60.0);
    std::printf("%7.2f Hz display: of %llu frames made in 60 s, %llu shown, %llu never shown (%.1f%%); %llu of %llu vsyncs "
                "jump two frames, %llu show a frame again\n",
                hz, static_cast<unsigned long long>(j.framesMade), static_cast<unsigned long long>(j.framesShown),
                static_cast<unsigned long long>(j.framesDropped), 100.0 * static_cast<double>(j.framesDropped) / static_cast<double>(j.framesMade),
                static_cast<unsigned long long>(j.doubleSteps), static_cast<unsigned long long>(j.vsyncs),
                static_cast<unsigned long long>(j.repeats));
  }

  const auto capture = RunAndCapture(data, text.str(), start, seconds);
  if (!capture || capture->frames.size() < 8 || capture->frames.front().mode != target::VideoMode::kGraphics320x200) {
    std::fprintf(stderr, "pacingstudy: no graphics frames at %.1f s\n", start);
    return 1;
  }
  std::filesystem::create_directories(out);
  const int row = BusiestScrollerRow(*capture);
  const int rows = static_cast<int>(seconds * kRowsPerSecond);
  constexpr int kGap = 8, kPanel = 320;
  std::vector<std::uint32_t> spaceTime(static_cast<std::size_t>((3 * kPanel + 2 * kGap) * rows), 0xFF404040u);
  const Way ways[] = {Way::kAsMade, Way::kNewest, Way::kBlend};
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < rows; ++y) {
      const auto image = OnShow(*capture, ways[p], static_cast<double>(y) / kRowsPerSecond);
      for (int x = 0; x < kPanel; ++x)
        spaceTime[static_cast<std::size_t>(y * (3 * kPanel + 2 * kGap) + p * (kPanel + kGap) + x)] =
            image[static_cast<std::size_t>(row * 320 + x)];
    }
  target::WritePng((out / "space-time.png").string(), 3 * kPanel + 2 * kGap, rows, spaceTime);

  const char* names[] = {"as-made", "newest", "blend"};
  for (int p = 0; p < 3; ++p) {
    constexpr int kShots = 8, kZoom = 4, kCropWidth = 160;
    std::vector<std::uint32_t> band(static_cast<std::size_t>(kCropWidth * kZoom * kShots * (kBandRows + 2) * kZoom), 0xFF404040u);
    for (int s = 0; s < kShots; ++s) {
      const double t = (p == 0 ? s / 70.086 : s / kDisplayHz) + 0.5 / kDisplayHz;
      const auto image = OnShow(*capture, ways[p], t);
      for (int y = 0; y < kBandRows * kZoom; ++y)
        for (int x = 0; x < kCropWidth * kZoom; ++x)
          band[static_cast<std::size_t>((s * (kBandRows + 2) * kZoom + y) * kCropWidth * kZoom + x)] =
              image[static_cast<std::size_t>((kBandTop + y / kZoom) * 320 + 80 + x / kZoom)];
    }
    target::WritePng((out / (std::string("band-") + names[p] + ".png")).string(), kCropWidth * kZoom,
                     kShots * (kBandRows + 2) * kZoom, band);
  }
  std::printf("scanline %d, %zu frames from %.3f s; pictures in %s\n", row, capture->frames.size(),
              static_cast<double>(capture->startNs) / 1e9, out.c_str());
  return 0;
}
