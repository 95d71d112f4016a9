// Our replayer beside libopenmpt on a whole module, channel by channel, with the drift between
// the two players' tick lengths taken out window by window (see sound_test::CompareDriftAligned):
// the figure the corpus and the suite are held to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/envelope.h"
#include "target/sound/mod_module.h"

namespace oracle {

struct ChannelAgreement {
  double envelope = 1;
  sound_test::PitchAgreement pitch;
  double largestLagMs = 0;  // the re-alignment that went furthest, by magnitude
};

struct ModuleAgreement {
  std::vector<ChannelAgreement> channels;  // one per channel of the module
  double seconds = 0;  // the span compared
  double meanEnvelope() const;
  double lowestEnvelope() const;
  double pitchFraction() const;  // over the pitch windows of all channels
};

// Each channel alone from both players, from the song's start, over its first `seconds` (or to
// the end of the song, where either player ends it sooner: the other is then heard against
// silence). nullopt, with the reason, when either refuses the file.
std::optional<ModuleAgreement> CompareWithReference(std::span<const std::uint8_t> bytes, int rate, double seconds,
                                                    std::string* whyNot = nullptr);

// One line per module: its figures and each channel's.
std::string Describe(const std::string& name, const ModuleAgreement& agreement);

// Where two renderings on one timeline part: every pitch window (100 ms) in which the levels
// or the strongest peaks differ, one line each (time, both levels, both pitches). For finding
// the cause of a low figure; CompareWithReference prints them when XMAS93_ORACLE_DETAIL is set.
std::string DisagreeingWindows(std::span<const double> ours, std::span<const double> theirs, int rate);

}  // namespace oracle
