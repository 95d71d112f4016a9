/*
 * Wraps libopenmpt as the reference player: it renders a module, times its rows and reports its
 * properties. Every function given a module's bytes builds a module of its own from them, so no
 * playing position carries over between calls. They share the controls below, and turn a
 * libopenmpt exception into an empty or zero result, which callers must check for.
 */
#include "oracle/openmpt_render.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

namespace oracle {
namespace {

// With "stop" a read past the end of the song returns 0 frames, which is what ends the loops below
// before their limit.
const std::map<std::string, std::string> kControls = {{"play.at_end", "stop"}, {"dither", "0"}};

}  // namespace

std::vector<float> RenderReference(std::span<const std::uint8_t> bytes, const ReferenceSettings& settings) {
  std::vector<float> out;
  std::ostringstream log;  // libopenmpt's chatter stays out of the test output
  try {
    openmpt::module_ext module(bytes.data(), bytes.size(), log, kControls);
    module.set_repeat_count(settings.repeats);
    // A filter length of 1 means no interpolation, and a ramping strength of 0 no smoothing of
    // volume changes.
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
    // 200 % is libopenmpt's full separation: channels 1 and 4 only left, 2 and 3 only right.
    module.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, 200);
    if (settings.solo != 0) {
      auto* interactive = static_cast<openmpt::ext::interactive*>(module.get_interface(openmpt::ext::interactive_id));
      // Without this interface nothing can be muted, so the result is empty and not a full mix
      // passed off as one channel.
      if (interactive == nullptr) return {};
      for (int c = 0; c < module.get_num_channels(); ++c) interactive->set_channel_mute_status(c, c + 1 != settings.solo);
    }
    const auto limit = static_cast<std::size_t>(std::llround(settings.maxSeconds * settings.rate));
    constexpr std::size_t kBlock = 4096;
    std::vector<float> block(2 * kBlock);
    while (out.size() / 2 < limit) {
      // Counts frames, each two floats in the block. A limit of 10000 is read as 4096, 4096 and
      // 1808, so the result never exceeds it.
      const std::size_t want = std::min(kBlock, limit - out.size() / 2);
      const std::size_t got = module.read_interleaved_stereo(settings.rate, want, block.data());
      if (got == 0) break;
      out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * got));
    }
  } catch (const openmpt::exception&) {
    // Whatever was rendered before the exception is dropped too.
    return {};
  }
  return out;
}

std::vector<RowStart> ReferenceRowStarts(std::span<const std::uint8_t> bytes, int rate, double maxSeconds) {
  std::vector<RowStart> rows;
  std::ostringstream log;
  try {
    openmpt::module module(bytes.data(), bytes.size(), log, kControls);
    const auto limit = static_cast<std::size_t>(std::llround(maxSeconds * rate));
    float frame[2];
    // A row is read when the first frame of its first tick is mixed, so the position after
    // reading frame f names the row that frame f begins.
    for (std::size_t f = 0; f < limit; ++f) {
      if (module.read_interleaved_stereo(rate, 1, frame) == 0) break;
      const int order = module.get_current_order();
      const int row = module.get_current_row();
      // Only a change of position makes an entry, so a row that directly repeats itself gets no
      // second one. At 44100 Hz, speed 6 and tempo 125 a row lasts 6 * 882 frames, so the second
      // entry is at frame 5292.
      if (rows.empty() || rows.back().order != order || rows.back().row != row) rows.push_back({f, order, row});
    }
  } catch (const openmpt::exception&) {
    return {};
  }
  return rows;
}

int ReferenceChannelCount(std::span<const std::uint8_t> bytes) {
  std::ostringstream log;
  try {
    openmpt::module module(bytes.data(), bytes.size(), log, kControls);
    return module.get_num_channels();
  } catch (const openmpt::exception&) {
    return 0;
  }
}

std::string ReferenceVersion() {
  return "libopenmpt " + openmpt::string::get("library_version") + " (" + openmpt::string::get("core_version") + ")";
}

double ReferenceDurationSeconds(std::span<const std::uint8_t> bytes) {
  std::ostringstream log;
  try {
    openmpt::module module(bytes.data(), bytes.size(), log, kControls);
    return module.get_duration_seconds();
  } catch (const openmpt::exception&) {
    return 0;
  }
}

}  // namespace oracle
