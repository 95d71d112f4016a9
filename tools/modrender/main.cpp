// modrender: the replayer alone, a module in, a WAV file out.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "modrender/render.h"
#include "modrender/wav_file.h"

namespace {

constexpr const char* kUsage =
    "usage: modrender IN.mod OUT.wav [options]\n"
    "Renders a 4-channel MOD module to a 16-bit WAV file with the xmas93 replayer.\n"
    "  --rate HZ             output rate, 4000..96000 (default 44100)\n"
    "  --seconds S           render S seconds, restarting at the order list's end\n"
    "                        (default: until the order list first ends)\n"
    "  --mono                one channel instead of two\n"
    "  --separation PCT      stereo separation, 0 (mono) .. 100 (default: 100, channels 1 and 4\n"
    "                        hard left, 2 and 3 hard right)\n"
    "  --solo N              channel N (1..4) alone, in its place in the stereo field\n"
    "  --interp nearest|linear   resampling (default nearest)\n"
    "  --skip-volume-slides  ignore effect Axy\n"
    "  --help                this text\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "modrender: %s\n", message.c_str());
  return 2;
}

bool ParseInt(std::string_view text, int low, int high, int* value) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(std::string(text), &used);
    if (used != text.size() || v < low || v > high) return false;
    *value = v;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> positional;
  modrender::RenderSettings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view name) -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      (void)name;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--rate") {
      const auto v = value(arg);
      if (!v || !ParseInt(*v, 4000, 96000, &settings.replayer.rate)) return Fail("--rate needs a rate 4000..96000 Hz");
    } else if (arg == "--seconds") {
      const auto v = value(arg);
      char* end = nullptr;
      const std::string text(v ? *v : "");
      const double s = std::strtod(text.c_str(), &end);
      if (!v || text.empty() || *end != '\0' || !(s > 0) || s > 24 * 3600) return Fail("--seconds needs a positive number");
      settings.seconds = s;
    } else if (arg == "--mono") {
      settings.mono = true;
    } else if (arg == "--separation") {
      const auto v = value(arg);
      if (!v || !ParseInt(*v, 0, 100, &settings.separationPercent)) return Fail("--separation needs a percentage 0..100");
    } else if (arg == "--solo") {
      const auto v = value(arg);
      if (!v || !ParseInt(*v, 1, 4, &settings.solo)) return Fail("--solo needs a channel 1..4");
    } else if (arg == "--interp") {
      const auto v = value(arg);
      if (v == "nearest") {
        settings.replayer.interpolation = target::sound::Interpolation::kNearest;
      } else if (v == "linear") {
        settings.replayer.interpolation = target::sound::Interpolation::kLinear;
      } else {
        return Fail("--interp needs nearest or linear");
      }
    } else if (arg == "--skip-volume-slides") {
      settings.replayer.skipVolumeSlides = true;
    } else if (arg.starts_with("--")) {
      return Fail("unknown option " + std::string(arg) + " (try --help)");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string in(positional[0]);
  const std::string outPath(positional[1]);
  std::ifstream file(in, std::ios::binary);
  if (!file) return Fail("cannot open " + in);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string whyNot;
  const auto module = target::sound::Module::Parse(bytes, &whyNot);
  if (!module) return Fail(in + " is not a module this replayer plays: " + whyNot);

  const std::vector<std::int16_t> samples = modrender::Render(*module, settings);
  std::string error;
  if (!modrender::WriteWav(outPath, samples, settings.mono ? 1 : 2, settings.replayer.rate, &error))
    return Fail("cannot write " + outPath + ": " + error);
  return 0;
}
