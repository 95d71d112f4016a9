// The public MOD player test suite in ../shared/mods/openmpt-tests: modules built around one
// ProTracker quirk each. In most, channel 1 or 4 (left) plays the quirk and channel 2 or 3
// (right) a recording of what ProTracker plays, so left and right must sound alike; the rest
// are checked through the state their descriptions name.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>

#include "modrender/render.h"
#include "sound/envelope.h"
#include "sound/suite_cases.h"
#include "sound/tick_trace.h"
#include "target/sound/replayer.h"

namespace {

using namespace target::sound;
using sound_test::TickState;

const std::filesystem::path kSuiteDir = XMAS93_SOURCE_DIR "/../shared/mods/openmpt-tests";

std::optional<Module> LoadSuiteModule(const std::string& name) {
  std::ifstream file(kSuiteDir / name, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return Module::Parse(bytes);
}

#define LOAD_OR_SKIP(var, name)                                                                   \
  std::optional<Module> var = LoadSuiteModule(name);                                            \
  if (!std::filesystem::exists(kSuiteDir / (name)))                                             \
    GTEST_SKIP() << "the MOD test suite is not at " << kSuiteDir << " (it lives beside the repository)"; \
  ASSERT_TRUE(var) << name << " did not parse"

class SuiteLeftRight : public testing::TestWithParam<sound_test::LeftRightCase> {};

TEST_P(SuiteLeftRight, LeftSoundsLikeTheRecordedRight) {
  const sound_test::LeftRightCase& c = GetParam();
  LOAD_OR_SKIP(module, c.file);
  const std::vector<std::int16_t> pcm = sound_test::RenderComparedSpan(*module, c);
  ASSERT_GT(pcm.size(), 44100u);
  const auto left = sound_test::Channel(pcm, 2, 0);
  const auto right = sound_test::Channel(pcm, 2, 1);
  EXPECT_GE(sound_test::EnvelopeCorrelation(left, right, 44100), 0.99) << c.file;
}

INSTANTIATE_TEST_SUITE_P(OpenMptSuite, SuiteLeftRight, testing::ValuesIn(sound_test::kLeftRightCases),
                         [](const testing::TestParamInfo<sound_test::LeftRightCase>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

std::vector<TickState> TraceSong(const Module& module, int ticks) { return sound_test::TraceTicks(module, ticks); }

bool InSample(const Module& module, int number, std::uint32_t at) {
  const SampleHeader& s = module.sample(number);
  return at >= s.offset && at < s.offset + 2u * s.lengthWords;
}

TEST(OpenMptSuite, AmigaLimitsFinetuneStaysInTune) {
  LOAD_OR_SKIP(module, "AmigaLimitsFinetune.mod");
  // Channel 2 holds the lower octave of channel 4 throughout, slides and finetunes included.
  for (const TickState& t : TraceSong(*module, 64 * 6)) {
    ASSERT_EQ(t.voicePeriod[1], 2 * t.voicePeriod[3]) << "row " << t.row << " tick " << t.tick;
  }
}

TEST(OpenMptSuite, FinetuneRowsEndOnTheRecordedPeriods) {
  LOAD_OR_SKIP(module, "finetune.mod");
  // E5x with and without a note, beside a lone instrument number and under 3xx. The periods
  // are the right side's recording, read over the last 40 % of each row: the recording plays
  // 1.3 % slower than it was made (its pitch is 1.3 % under ours throughout), so by row 29 it
  // runs 0.39 rows late and a whole-row reading there still hears row 28's 152 for the most part.
  constexpr std::uint16_t kRecorded[30] = {160, 151, 150, 149, 148, 147, 146, 145, 144, 160,
                                           159, 158, 157, 156, 155, 154, 152, 151, 160, 152,
                                           152, 160, 160, 160, 160, 152, 152, 152, 152, 149};
  int checked = 0;
  for (const TickState& t : TraceSong(*module, 30 * 10)) {
    if (t.tick != t.speed - 1) continue;
    ASSERT_EQ(t.speed, 10);
    EXPECT_EQ(t.voicePeriod[0], kRecorded[t.row]) << "row " << t.row;
    ++checked;
  }
  EXPECT_EQ(checked, 30);
}

TEST(OpenMptSuite, ArpWraparoundRunsPastTheTable) {
  LOAD_OR_SKIP(module, "ArpWraparound.mod");
  int checked = 0;
  for (const TickState& t : TraceSong(*module, 24 * 6)) {
    const Note& n = t.channel[0].note;
    if (n.effect != 0 || n.param == 0 || t.tick % 3 == 0) continue;
    const int semitones = t.tick % 3 == 1 ? n.param >> 4 : n.param & 0x0F;
    // From B-3, one semitone up is the table's 0 (a held level), two up C-1 of the next row.
    if (semitones == 1) {
      EXPECT_EQ(t.voicePeriod[0], 0) << t.row;
    }
    if (semitones == 2) {
      EXPECT_EQ(t.voicePeriod[0], 850) << t.row;
    }
    if (semitones == 3) {
      EXPECT_EQ(t.voicePeriod[0], 802) << t.row;
    }
    if (semitones > 1) {
      EXPECT_GE(t.voicePeriod[0], 450) << t.row;  // wrapped to octave 1
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

// Rising crossings of one side of interleaved stereo, to the fraction of a frame, with
// hysteresis at 30 % of the side's peak so that a cycle's ripples do not count.
std::vector<double> RisingCrossings(const std::vector<std::int16_t>& pcm, int side) {
  std::vector<double> x;
  for (std::size_t i = static_cast<std::size_t>(side); i < pcm.size(); i += 2) x.push_back(pcm[i]);
  double mean = 0, peak = 0;
  for (double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  for (double& v : x) peak = std::max(peak, std::abs(v -= mean));
  std::vector<double> out;
  bool armed = true;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i] < -0.3 * peak) armed = true;
    if (armed && x[i - 1] <= 0 && x[i] > 0) {
      out.push_back(static_cast<double>(i - 1) + -x[i - 1] / (x[i] - x[i - 1]));
      armed = false;
    }
  }
  return out;
}

TEST(OpenMptSuite, ArpWraparoundPlaysTheRecordedPitches) {
  LOAD_OR_SKIP(module, "ArpWraparound.mod");
  // Rows 2..13 run B-3 (113) with arpeggios that wrap past the table, two rows to each value.
  // Within each pair of rows, the wrapped note's cycle over B-3's on the left (ours) and on the
  // right (the recording, whose own B-3 gives its speed) must agree to 0.6 %: ProTracker reads
  // on into the next finetune's table (850, 802, 757, ...), where finetune 0's values (856,
  // 808, 762, ...) are 0.5-0.7 % flatter and measure 0.9-1.1 % off.
  modrender::RenderSettings settings;
  settings.seconds = 4;
  const std::vector<std::int16_t> pcm = modrender::Render(*module, settings);
  constexpr double kTick = 44100.0 * 2.5 / 125;
  struct Side {
    std::vector<double> crossings;
    double speed = 1;  // how much slower than ours the side plays
  };
  std::array<Side, 2> sides{Side{RisingCrossings(pcm, 0)}, Side{RisingCrossings(pcm, 1)}};
  auto cycles = [&](const Side& side, double from, double to, bool longOnes) {
    std::vector<double> out;
    const auto& xs = side.crossings;
    for (std::size_t k = 1; k < xs.size(); ++k) {
      if (xs[k - 1] < from * side.speed || xs[k] > to * side.speed) continue;
      const double c = (xs[k] - xs[k - 1]) / side.speed;
      if (longOnes ? c > 150 : c < 60) out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<double> ourB3 = cycles(sides[0], 2 * 6 * kTick, 14 * 6 * kTick, false);
  const std::vector<double> theirB3 = cycles(sides[1], 2 * 6 * kTick, 14 * 6 * kTick, false);
  ASSERT_GT(ourB3.size(), 100u);
  ASSERT_GT(theirB3.size(), 100u);
  auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); };
  sides[1].speed = mean(theirB3) / mean(ourB3);
  EXPECT_NEAR(sides[1].speed, 1.017, 0.005);
  for (int row = 2; row < 14; row += 2) {
    SCOPED_TRACE(testing::Message() << "rows " << row << "-" << row + 1);
    std::array<double, 2> ratio{};
    for (std::size_t s = 0; s < 2; ++s) {
      const double from = row * 6 * kTick + 900, to = (row + 2) * 6 * kTick - 900;
      const std::vector<double> wrapped = cycles(sides[s], from, to, true);
      const std::vector<double> b3 = cycles(sides[s], from, to, false);
      ASSERT_GT(wrapped.size(), 10u);
      ASSERT_GT(b3.size(), 50u);
      ratio[s] = wrapped[wrapped.size() / 2] / mean(b3);
    }
    EXPECT_NEAR(ratio[1] / ratio[0], 1.0, 0.006) << "ours " << ratio[0] << ", the recording " << ratio[1];
  }
}

TEST(OpenMptSuite, VibratoResetLeavesTickZeroAlone) {
  LOAD_OR_SKIP(module, "VibratoReset.mod");
  const auto trace = TraceSong(*module, 64 * 6);
  int checked = 0;
  for (std::size_t i = 1; i < trace.size(); ++i) {
    const TickState& t = trace[i];
    for (int c = 0; c < 4; ++c) {
      const auto& ch = t.channel[static_cast<std::size_t>(c)];
      if (t.tick != 0 || (ch.note.effect != 4 && ch.note.effect != 6)) continue;
      EXPECT_EQ(t.voicePeriod[static_cast<std::size_t>(c)], ch.period) << "row " << t.row;
      if (ch.note.period == 0) {
        EXPECT_EQ(ch.vibratoPosition, trace[i - 1].channel[static_cast<std::size_t>(c)].vibratoPosition);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

TEST(OpenMptSuite, DelayBreakSkipsTheBreakTarget) {
  LOAD_OR_SKIP(module, "DelayBreak.mod");
  const auto trace = TraceSong(*module, 40);
  std::vector<std::pair<int, int>> rows;
  for (const TickState& t : trace)
    if (t.tick == 0 && (rows.empty() || rows.back() != std::pair{t.order, t.row})) rows.emplace_back(t.order, t.row);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::pair{0, 1}));
  EXPECT_EQ(rows[2], (std::pair{1, 1}));  // D00 on a delayed row: its row 0 is not played
}

TEST(OpenMptSuite, PatLoopBreakKeepsTheLoopCounter) {
  LOAD_OR_SKIP(module, "PatLoop-Break.mod");
  const std::vector<int> all = [&] {
    std::vector<int> rows;
    for (const TickState& t : TraceSong(*module, 50 * 6))
      if (t.tick == 0) rows.push_back(t.order * 100 + t.row);
    return rows;
  }();
  // Two passes through the loop (two noise bursts), then on to the word at row 8.
  const std::vector<int> expected = {0, 1, 2, 3, 100, 4, 5, 0, 1, 2, 3, 100, 4, 5, 6, 7, 8};
  ASSERT_GE(all.size(), expected.size());
  EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

TEST(OpenMptSuite, PTInstrSwapAppliesSettingsAtOnceAndTheSampleLater) {
  LOAD_OR_SKIP(module, "PTInstrSwap.mod");
  const auto trace = TraceSong(*module, 30 * 6);
  auto firstRow = [&](auto predicate) {
    for (const TickState& t : trace)
      if (predicate(t)) return t.row;
    return -1;
  };
  EXPECT_EQ(trace[6 * 6].voiceVolume[0], 64);
  EXPECT_TRUE(InSample(*module, 2, trace[6 * 6].blockStart[0]));
  const int swapped = firstRow([&](const TickState& t) { return InSample(*module, 1, t.blockStart[0]); });
  EXPECT_GE(swapped, 8);
  EXPECT_LE(swapped, 12);
  const int stopped = firstRow([&](const TickState& t) { return t.row > 12 && !t.audible[0]; });
  EXPECT_GE(stopped, 16);
  EXPECT_LE(stopped, 21);
}

TEST(OpenMptSuite, PTInstrVolumeKeepsTheVolumeSetBesideTheInstrument) {
  LOAD_OR_SKIP(module, "PTInstrVolume.mod");
  for (const TickState& t : TraceSong(*module, 64 * 6)) {
    ASSERT_EQ(t.voiceVolume[0], t.voiceVolume[3]) << "row " << t.row << " tick " << t.tick;
  }
}

TEST(OpenMptSuite, PTStoppedSwapSwapsIntoAStoppedVoiceButNotToAOneShot) {
  LOAD_OR_SKIP(module, "PTStoppedSwap.mod");
  const auto trace = TraceSong(*module, 6 * 6);
  auto heardInRow = [&](int row, int sample) {
    for (const TickState& t : trace)
      if (t.row == row && t.audible[0] && InSample(*module, sample, t.blockStart[0])) return true;
    return false;
  };
  // Channel 1 gets lone instrument numbers: the looped square (1) comes back into the voice
  // that the one-shot drum (2) stopped, the one-shots themselves only stop it. The drums of
  // rows 2 and 4 are the right channel's notes.
  EXPECT_TRUE(heardInRow(0, 1));
  EXPECT_FALSE(heardInRow(1, 2));
  EXPECT_TRUE(heardInRow(2, 1));
  EXPECT_FALSE(heardInRow(3, 2));
  EXPECT_FALSE(heardInRow(4, 3));
  EXPECT_FALSE(heardInRow(5, 3));
  EXPECT_TRUE(trace[6].audible[1] && InSample(*module, 2, trace[6].blockStart[1]));
}

}  // namespace

namespace {

TEST(OpenMptSuite, PortaSmpChangeTakesTheEmptySlotsVolumeAndPlaysTheOldLoopOut) {
  LOAD_OR_SKIP(module, "PortaSmpChange.mod");
  const auto trace = TraceSong(*module, 7 + 6 * 7);
  std::size_t row7 = 0;
  while (row7 < trace.size() && trace[row7].row != 7) ++row7;
  ASSERT_LT(row7 + 1, trace.size());
  // Row 7: an empty slot beside 3xx. Its volume (64) at once, sample 2's loop still playing...
  EXPECT_EQ(trace[row7].voiceVolume[0], 64);
  EXPECT_TRUE(trace[row7].audible[0]);
  EXPECT_TRUE(InSample(*module, 2, trace[row7].blockStart[0]));
  // ...and silence once that loop has played out (64 bytes: well within a tick).
  EXPECT_FALSE(trace[row7 + 1].audible[0]);
}

}  // namespace
