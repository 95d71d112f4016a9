// The tracker's playback rules, each on a module built for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "sound/module_writer.h"
#include "sound/tick_trace.h"
#include "target/sound/period_table.h"
#include "target/sound/replayer.h"

namespace {

using sound_test::Cell;
using sound_test::ModuleWriter;
using sound_test::ParseOrDie;
using sound_test::TraceTicks;
using namespace target::sound;

// One channel with a looped square and the cells given; speed 6 unless a cell says otherwise.
ModuleWriter OneChannel(std::initializer_list<std::pair<int, Cell>> rows, int finetune = 0) {
  ModuleWriter writer;
  auto square = sound_test::LoopedSquare(32);
  square.finetune = static_cast<std::uint8_t>(finetune);
  writer.AddSample(square);
  for (const auto& [row, cell] : rows) writer.Set(0, row, 0, cell);
  return writer;
}

std::size_t CiaFrames(int ticks, int bpm, int rate) {
  const std::uint64_t reload = kCiaTempoConstant / static_cast<std::uint64_t>(bpm);
  return static_cast<std::size_t>(static_cast<std::uint64_t>(ticks) * static_cast<std::uint64_t>(rate) * (reload + 1) / kCiaClockHz);
}

TEST(ReplayerTiming, TicksFollowTheCiaTimerWithoutDrift) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1}}}).Bytes());
  for (int rate : {44100, 22050, 8000, 48000}) {
    SCOPED_TRACE(rate);
    ReplayerOptions options;
    options.rate = rate;
    const auto trace = TraceTicks(module, 250, options);
    std::size_t total = 0;
    for (const auto& t : trace) total += t.frames;
    EXPECT_EQ(total, CiaFrames(250, 125, rate));
  }
}

TEST(ReplayerTiming, TempoChangeTakesEffectFromTheNextTick) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1, 0xF, 80}}}).Bytes());
  const auto trace = TraceTicks(module, 3);
  EXPECT_EQ(trace[0].frames, CiaFrames(1, 125, 44100));
  std::size_t twoAt80 = trace[1].frames + trace[2].frames;
  const std::size_t expected = CiaFrames(3, 80, 44100) - CiaFrames(1, 80, 44100);
  EXPECT_NEAR(static_cast<double>(twoAt80), static_cast<double>(expected), 1.0);
}

TEST(ReplayerTiming, FifteenSampleSongsStartAtTheirHeadersTempo) {
  // The byte after the song length: a 15-sample module's timer reload, counted down from 240 in
  // steps of 122 (120 and 0: 125 BPM); a 31-sample module's restart position, whatever it holds.
  const struct {
    const char* what;
    bool fifteen;
    std::uint8_t byte;
    std::uint8_t tempoEffect;  // an F at row 0, 0 for none
    std::uint32_t firstReload, laterReload;
  } cases[] = {
      {"byte 100", true, 100, 0, 140 * 122, 140 * 122},
      {"byte 1", true, 1, 0, 239 * 122, 239 * 122},
      {"byte 220", true, 220, 0, 20 * 122, 20 * 122},
      {"byte 120", true, 120, 0, kCiaTempoConstant / 125, kCiaTempoConstant / 125},
      {"byte 0", true, 0, 0, kCiaTempoConstant / 125, kCiaTempoConstant / 125},
      {"an F tempo from the second tick", true, 100, 80, 140 * 122, kCiaTempoConstant / 80},
      {"an F of 125 from the second tick", true, 100, 125, 140 * 122, kCiaTempoConstant / 125},
      {"31 samples", false, 100, 0, kCiaTempoConstant / 125, kCiaTempoConstant / 125},
  };
  constexpr int kRate = 44100;
  auto frames = [](int ticks, std::uint32_t reload) {
    return static_cast<std::uint64_t>(ticks) * kRate * (reload + 1) / kCiaClockHz;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleWriter writer = OneChannel({{0, {428, 1, static_cast<std::uint8_t>(c.tempoEffect != 0 ? 0xF : 0), c.tempoEffect}}});
    writer.SetRestartByte(c.byte);
    const Module module = ParseOrDie(c.fifteen ? writer.Bytes15() : writer.Bytes());
    const auto trace = TraceTicks(module, 13);
    ASSERT_EQ(trace.size(), 13u);
    EXPECT_EQ(trace[0].frames, frames(1, c.firstReload));
    std::uint64_t later = 0;
    for (std::size_t t = 1; t < trace.size(); ++t) later += trace[t].frames;
    EXPECT_NEAR(static_cast<double>(later), static_cast<double>(frames(13, c.laterReload) - frames(1, c.laterReload)), 1.0);
  }
}

TEST(ReplayerTiming, SpeedSetsTicksPerRow) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1, 0xF, 3}}}).Bytes());
  const auto trace = TraceTicks(module, 9);
  for (int t = 0; t < 9; ++t) {
    EXPECT_EQ(trace[static_cast<std::size_t>(t)].row, t / 3);
    EXPECT_EQ(trace[static_cast<std::size_t>(t)].tick, t % 3);
  }
}

TEST(ReplayerPitch, ArpeggioCyclesAndWrapsPastTheTable) {
  struct Case {
    std::uint16_t note;
    std::uint8_t param;
    std::uint16_t tick1, tick2;
  };
  // B-3 + 1 semitone reads the row's terminating 0; + 2 reads on into the next finetune
  // row's first note.
  const Case cases[] = {{428, 0x47, 339, 285}, {113, 0x12, 0, 850}, {120, 0x03, 120, 850}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const Module module = ParseOrDie(OneChannel({{0, {c.note, 1, 0x0, c.param}}}).Bytes());
    const auto trace = TraceTicks(module, 4);
    EXPECT_EQ(trace[0].voicePeriod[0], c.note);
    EXPECT_EQ(trace[1].voicePeriod[0], c.tick1);
    EXPECT_EQ(trace[2].voicePeriod[0], c.tick2);
    EXPECT_EQ(trace[3].voicePeriod[0], c.note);
  }
}

TEST(ReplayerPitch, VibratoIsNeitherAppliedNorAdvancedOnTickZero) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1, 0x4, 0x48}}, {1, {0, 0, 0x4, 0x00}}}).Bytes());
  const auto trace = TraceTicks(module, 8);
  EXPECT_EQ(trace[0].voicePeriod[0], 428);
  EXPECT_EQ(trace[0].channel[0].vibratoPosition, 0);
  // Tick 1 plays position 0 (sine 0), then the position moves by speed 4 * 4.
  EXPECT_EQ(trace[1].voicePeriod[0], 428);
  EXPECT_EQ(trace[2].voicePeriod[0], 428 + ((kVibratoSine[4] * 8) >> 7));
  const std::uint8_t positionAtRowEnd = trace[5].channel[0].vibratoPosition;
  EXPECT_EQ(positionAtRowEnd, 5 * 16);
  EXPECT_EQ(trace[6].voicePeriod[0], 428);  // next row's tick 0: the plain period
  EXPECT_EQ(trace[6].channel[0].vibratoPosition, positionAtRowEnd);
}

TEST(ReplayerPitch, SlidesStopAtTheAmigaLimitsButTonePortamentoDoesNot) {
  // Finetune +7 puts B-3 at 108, below the slide limit.
  const Module up = ParseOrDie(OneChannel({{0, {120, 1, 0x1, 0x20}}}, 7).Bytes());
  EXPECT_EQ(TraceTicks(up, 3)[2].channel[0].period, kPeriodSlideMin);
  const Module down = ParseOrDie(OneChannel({{0, {808, 1, 0x2, 0x40}}}).Bytes());
  EXPECT_EQ(TraceTicks(down, 3)[2].channel[0].period, kPeriodSlideMax);
  const Module porta = ParseOrDie(OneChannel({{0, {120, 1}}, {1, {113, 0, 0x3, 0x40}}}, 7).Bytes());
  EXPECT_EQ(TraceTicks(porta, 8)[7].channel[0].period, 108);
}

TEST(ReplayerPitch, TonePortamentoTargetSurvivesANewNoteAndClearsWhenReached) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1}},
                                               {1, {214, 0, 0x3, 0x01}},   // slides 5 of 214 periods
                                               {2, {428, 1}},              // new note: target stays
                                               {3, {0, 0, 0x3, 0x00}}})
                                       .Bytes());
  const auto trace = TraceTicks(module, 24);
  EXPECT_EQ(trace[11].channel[0].period, 423);
  EXPECT_EQ(trace[12].channel[0].period, 428);
  EXPECT_EQ(trace[12].channel[0].wantedPeriod, 214);
  EXPECT_EQ(trace[23].channel[0].period, 423);
}

TEST(ReplayerSamples, SampleOffsetIsAddedTwice) {
  ModuleWriter writer;
  writer.AddSample(sound_test::OneShotRamp(2048));
  writer.Set(0, 0, 0, {428, 1, 0x9, 0x02});
  writer.Set(0, 1, 0, {428, 0, 0x0, 0x00});
  const auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 7);
  EXPECT_EQ(trace[0].blockStart[0], 512u);
  EXPECT_EQ(trace[6].blockStart[0], 1024u);
}

TEST(ReplayerSamples, LoneInstrumentNumberSwapsSampleOnlyAtTheLoopEnd) {
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(1000));  // a long loop
  auto quiet = sound_test::LoopedSquare(8, 20);
  quiet.volume = 30;
  const int second = writer.AddSample(quiet);
  writer.Set(0, 0, 0, {428, 1});
  writer.Set(0, 1, 0, {0, static_cast<std::uint8_t>(second)});
  const Module module = ParseOrDie(writer.Bytes());
  const auto trace = TraceTicks(module, 60);
  EXPECT_EQ(trace[6].voiceVolume[0], 30);          // settings at once
  EXPECT_EQ(trace[6].blockStart[0], 0u);           // still the first sample
  const std::uint32_t secondStart = module.sample(second).offset;
  // 2000 bytes at period 428 last about 0.24 s = 12 ticks.
  EXPECT_EQ(trace[59].blockStart[0], secondStart);
}

TEST(ReplayerSamples, InstrumentNumbersPastTheLastSlotAreNoInstrument) {
  ModuleWriter writer;
  auto square = sound_test::LoopedSquare(32);
  square.volume = 50;
  writer.AddSample(square);
  writer.Set(0, 0, 0, {428, 1});
  writer.Set(0, 1, 0, {428, 200});
  const auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 7);
  EXPECT_EQ(trace[6].channel[0].instrument, 1);
  EXPECT_EQ(trace[6].voiceVolume[0], 50);
  EXPECT_TRUE(trace[6].audible[0]);
}

TEST(ReplayerSamples, RetriggerWithoutNoteRestartsEveryNthTick) {
  ModuleWriter writer;
  writer.AddSample(sound_test::OneShotRamp(4000));
  writer.Set(0, 0, 0, {428, 1});
  writer.Set(0, 1, 0, {0, 0, 0xE, 0x93});
  Module module = ParseOrDie(writer.Bytes());
  Replayer replayer(module, {});
  std::vector<std::int32_t> out(4 * 20000);
  replayer.RenderChannels(out.data(), 882 * 6 + 10);  // into row 1
  const std::uint64_t atRowStart = replayer.voice(0).position();
  EXPECT_LT(atRowStart, std::uint64_t{200} << 32);  // restarted on tick 0 (no note there)
  replayer.RenderChannels(out.data(), 882 * 2);
  EXPECT_GT(replayer.voice(0).position(), std::uint64_t{300} << 32);
  replayer.RenderChannels(out.data(), 882);  // tick 3: restarted again
  EXPECT_LT(replayer.voice(0).position(), std::uint64_t{200} << 32);
}

TEST(ReplayerSamples, NoteDelayedPastItsRowSoundsOnTheNextRowWithoutRestarting) {
  struct Case {
    const char* what;
    Cell nextRow;
    std::uint16_t periodAtNextRow;  // what the voice plays from the next row's tick 0
  };
  // Speed 3: the E D4 note of row 1 never comes within its row.
  const Case cases[] = {
      {"empty next row", {}, 339},
      {"next row with a volume", {0, 0, 0xC, 0x20}, 339},
      {"next row with its own note", {285, 1}, 285},
      {"next row with another delayed note", {254, 1, 0xE, 0xD1}, 428},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleWriter writer;
    writer.AddSample(sound_test::LoopedSquare(1000));  // long enough that a restart shows
    writer.Set(0, 0, 0, {428, 1, 0xF, 0x03});
    writer.Set(0, 1, 0, {339, 1, 0xE, 0xD4});
    writer.Set(0, 2, 0, c.nextRow);
    const auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 7);
    EXPECT_EQ(trace[5].voicePeriod[0], 428) << "the delayed note came within its row";
    EXPECT_EQ(trace[6].row, 2);
    EXPECT_EQ(trace[6].voicePeriod[0], c.periodAtNextRow);
  }
  // Without a new note the sample is not restarted: it plays on from where it was.
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(1000));
  writer.Set(0, 0, 0, {428, 1, 0xF, 0x03});
  writer.Set(0, 1, 0, {339, 1, 0xE, 0xD4});
  const Module module = ParseOrDie(writer.Bytes());
  Replayer replayer(module, {});
  std::vector<std::int32_t> out(4 * 882 * 7);
  replayer.RenderChannels(out.data(), 882 * 6 + 1);  // into row 2's first tick
  // Six ticks of playing put it about 995 bytes in; a restart would have it near the start.
  EXPECT_GT(replayer.voice(0).position(), std::uint64_t{900} << 32);
}

TEST(ReplayerSong, LastRowPlaysAllItsTicksBeforeTheSongEnds) {
  // One pattern; the last row's note must sound for all six ticks, then the song stops.
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(32));
  writer.Set(0, 63, 0, {428, 1});
  const Module module = ParseOrDie(writer.Bytes());
  ReplayerOptions options;
  options.restartAtSongEnd = false;
  Replayer replayer(module, options);
  const std::size_t songFrames = CiaFrames(64 * 6, 125, 44100);
  std::vector<std::int32_t> out(4 * (songFrames + 100));
  replayer.RenderChannels(out.data(), songFrames + 100);
  EXPECT_TRUE(replayer.songEnded());
  std::size_t lastSounding = 0;
  for (std::size_t i = 0; i < songFrames + 100; ++i)
    if (out[4 * i] != 0) lastSounding = i;
  EXPECT_EQ(lastSounding + 1, songFrames);  // a square is never 0: it sounds to the last frame
}

TEST(ReplayerSong, RowDelayOnABreakSkipsTheTargetRow) {
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(32));
  writer.SetOrders({0, 1});
  writer.Set(0, 0, 0, {428, 1, 0xE, 0xE1});
  writer.Set(0, 0, 1, {0, 0, 0xD, 0x00});
  const auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 13);
  EXPECT_EQ(trace[6].order, 0);  // the delayed row again
  EXPECT_EQ(trace[12].order, 1);
  EXPECT_EQ(trace[12].row, 1);
}

TEST(ReplayerSong, PositionJumpRightOfABreakCancelsTheBreakRow) {
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(32));
  writer.SetOrders({0, 1, 2});
  writer.Set(0, 0, 0, {0, 0, 0xD, 0x10});
  writer.Set(0, 0, 1, {0, 0, 0xB, 0x02});
  writer.Set(1, 0, 0, {0, 0, 0xB, 0x02});
  writer.Set(1, 0, 1, {0, 0, 0xD, 0x10});  // here the break comes last and holds
  const auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 13);
  EXPECT_EQ(trace[6].order, 2);
  EXPECT_EQ(trace[6].row, 0);
}

TEST(ReplayerSong, PatternLoopRepeatsItsRows) {
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(32));
  writer.Set(0, 1, 0, {0, 0, 0xE, 0x60});
  writer.Set(0, 2, 0, {0, 0, 0xE, 0x62});
  writer.Set(0, 3, 0, {0, 0, 0xF, 0x01});
  auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 8 * 6);
  std::vector<int> rows;
  for (std::size_t t = 0; t < trace.size(); t += 6) rows.push_back(trace[t].row);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 1, 2, 1, 2, 3}));
}

TEST(ReplayerSong, OrderListEndRestartsOrEndsTheSong) {
  const auto bytes = OneChannel({{0, {428, 1, 0xF, 0x01}}, {0, {428, 1, 0xF, 0x01}}}).Bytes();
  Module module = ParseOrDie(bytes);
  for (bool restart : {true, false}) {
    SCOPED_TRACE(restart);
    ReplayerOptions options;
    options.restartAtSongEnd = restart;
    Replayer replayer(module, options);
    std::vector<std::int32_t> out(4 * 1000);
    for (int i = 0; i < 64 * 6; ++i) replayer.RenderChannels(out.data(), 1000);  // past 64 rows
    EXPECT_EQ(replayer.songEnded(), !restart);
    EXPECT_TRUE(replayer.songLooped());
    const bool silent = std::all_of(out.begin(), out.end(), [](std::int32_t s) { return s == 0; });
    EXPECT_EQ(silent, !restart);
  }
}

TEST(ReplayerSong, F00RestartsWhenRestartsAreOn) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1}}, {2, {0, 0, 0xF, 0x00}}}).Bytes());
  const auto trace = TraceTicks(module, 19);
  EXPECT_EQ(trace[18].order, 0);
  EXPECT_EQ(trace[18].row, 0);
}

TEST(ReplayerVolume, SkipVolumeSlidesIgnoresAxyOnly) {
  const auto bytes = OneChannel({{0, {428, 1, 0xA, 0x04}}, {1, {0, 0, 0x6, 0x04}}}).Bytes();
  const Module module = ParseOrDie(bytes);
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    ReplayerOptions options;
    options.skipVolumeSlides = skip;
    const auto t = TraceTicks(module, 12, options);
    EXPECT_EQ(t[5].channel[0].volume, skip ? 64 : 64 - 5 * 4);
    EXPECT_EQ(t[11].channel[0].volume, (skip ? 64 : 64 - 5 * 4) - 5 * 4);
  }
}

TEST(ReplayerVolume, ChannelLevelScalesFromTheNextRender) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1}}}).Bytes());
  Replayer full(module, {});
  Replayer half(module, {});
  half.SetChannelLevel(0, 128);
  std::vector<std::int32_t> a(4 * 4000), b(4 * 4000);
  full.RenderChannels(a.data(), 4000);
  half.RenderChannels(b.data(), 4000);
  for (std::size_t i = 0; i < 4000; ++i) EXPECT_EQ(b[4 * i], a[4 * i] / 2) << i;
  EXPECT_EQ(*std::max_element(a.begin(), a.end()), 100 * 64);  // sample * volume at level 256
  static_assert(kChannelFullScale == 128 * 64);
}

TEST(ReplayerVolume, NoteCutAndTremoloWriteTheVoice) {
  ModuleWriter writer;
  auto square = sound_test::LoopedSquare(32);
  square.volume = 32;
  writer.AddSample(square);
  writer.Set(0, 0, 0, {428, 1, 0xE, 0xC3});
  writer.Set(0, 1, 0, {428, 1, 0x7, 0x48});
  const auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 9);
  EXPECT_EQ(trace[2].voiceVolume[0], 32);
  EXPECT_EQ(trace[3].voiceVolume[0], 0);
  EXPECT_EQ(trace[3].channel[0].volume, 0);
  EXPECT_EQ(trace[6].voiceVolume[0], 32);  // tick 0: no tremolo
  EXPECT_EQ(trace[7].voiceVolume[0], 32);  // position 0
  EXPECT_EQ(trace[8].voiceVolume[0], 32 + ((kVibratoSine[4] * 8) >> 6));
  EXPECT_EQ(trace[8].channel[0].volume, 32);  // the note's own volume is untouched
}

// A tremolo left below the note's volume comes back to it at the next row's tick 0, whatever
// that row holds: nothing, another effect, or the tremolo going on (which dips back to the
// note's volume at every row start and carries on from its position on the next tick).
TEST(ReplayerVolume, VolumeComesBackAtTheRowAfterATremolo) {
  struct Case {
    const char* name;
    Cell next;
    bool tremoloGoesOn;
  };
  const Case cases[] = {{"empty row", {}, false},
                        {"volume slide", {0, 0, 0xA, 0x00}, false},
                        {"tremolo again", {0, 0, 0x7, 0xC8}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleWriter writer;
    auto square = sound_test::LoopedSquare(32);
    square.volume = 32;
    writer.AddSample(square);
    writer.Set(0, 0, 0, {428, 1, 0x7, 0xC8});  // speed 12: the position reaches the falling half
    writer.Set(0, 1, 0, c.next);
    const auto trace = TraceTicks(ParseOrDie(writer.Bytes()), 9);
    const int lowered = trace[5].voiceVolume[0];
    ASSERT_LT(lowered, 32) << "the tremolo never went below the note's volume";
    EXPECT_EQ(trace[6].voiceVolume[0], 32);  // next row, tick 0
    EXPECT_EQ(trace[6].channel[0].tremoloPosition, trace[5].channel[0].tremoloPosition);
    if (c.tremoloGoesOn) {
      EXPECT_NE(trace[7].voiceVolume[0], 32);
    } else {
      EXPECT_EQ(trace[7].voiceVolume[0], 32);
    }
  }
}

TEST(ReplayerMixer, NearestPlaysTheSampleBytesAtThePaulaRate) {
  const Module module = ParseOrDie(OneChannel({{0, {428, 1}}}).Bytes());
  for (int rate : {4000, 44100, 96000}) {
    SCOPED_TRACE(rate);
    ReplayerOptions options;
    options.rate = rate;
    Replayer replayer(module, options);
    std::vector<std::int32_t> out(4 * static_cast<std::size_t>(rate));
    replayer.RenderChannels(out.data(), static_cast<std::size_t>(rate));
    // A 64-byte square at 3,546,895 / 428 bytes per second: count its rising edges in 1 s.
    int edges = 0;
    for (std::size_t i = 1; i < static_cast<std::size_t>(rate); ++i) edges += out[4 * i] > 0 && out[4 * (i - 1)] < 0;
    EXPECT_NEAR(edges, kPaulaClockHz / 428.0 / 64.0, 2.0);
  }
}

TEST(ReplayerMixer, LinearInterpolatesBetweenSampleBytes) {
  ModuleWriter writer;
  writer.AddSample(sound_test::OneShotRamp(50));
  writer.Set(0, 0, 0, {856, 1});
  const Module module = ParseOrDie(writer.Bytes());
  ReplayerOptions options;
  options.interpolation = Interpolation::kLinear;
  options.rate = 44100;
  Replayer replayer(module, options);
  std::vector<std::int32_t> out(4 * 200);
  replayer.RenderChannels(out.data(), 200);
  // The ramp climbs one step per byte; 856 moves 0.094 bytes a frame, so consecutive frames
  // differ by that fraction of a step (64 * 256 >> 8 = 64 per step) and never jump a whole one.
  for (std::size_t i = 2; i < 100; ++i) {
    const int d = out[4 * i] - out[4 * (i - 1)];
    EXPECT_GE(d, 4) << i;
    EXPECT_LE(d, 8) << i;
  }
}

}  // namespace

namespace {

// A busy four-channel module: loops, a one-shot that ends, slides, vibrato, volume changes.
Module BusyModule() {
  ModuleWriter writer;
  writer.AddSample(sound_test::LoopedSquare(40));
  writer.AddSample(sound_test::OneShotRamp(300));
  auto quiet = sound_test::LoopedSquare(7, 60);
  quiet.volume = 40;
  writer.AddSample(quiet);
  const std::uint16_t notes[] = {428, 339, 285, 214};
  for (int row = 0; row < 64; row += 4)
    for (int c = 0; c < 4; ++c)
      writer.Set(0, row, c,
                 {notes[(row / 4 + c) % 4], static_cast<std::uint8_t>(1 + (row / 4 + c) % 3),
                  static_cast<std::uint8_t>(c == 0 ? 0x4 : c == 1 ? 0x1 : c == 2 ? 0xA : 0x0), 0x34});
  return ParseOrDie(writer.Bytes());
}

// What a mix of RenderChannels' channels, each already rounded, gives: each side's channels
// summed (L R R L), panned, saturated.
std::vector<std::int16_t> PanChannels(const std::vector<std::int32_t>& channels, int count, int separation) {
  const StereoShares shares = SharesFor(separation);
  const std::size_t frames = channels.size() / static_cast<std::size_t>(count);
  const int shift = 7 + HeadroomBits(static_cast<std::size_t>(count));
  std::vector<std::int16_t> out(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    std::int32_t left = 0, right = 0;
    for (int c = 0; c < count; ++c) (PlaysOnLeft(c) ? left : right) += channels[i * static_cast<std::size_t>(count) + static_cast<std::size_t>(c)];
    out[2 * i] = static_cast<std::int16_t>(std::clamp((left * shares.own + right * shares.other) >> shift, -32768, 32767));
    out[2 * i + 1] = static_cast<std::int16_t>(std::clamp((right * shares.own + left * shares.other) >> shift, -32768, 32767));
  }
  return out;
}

}  // namespace

// The kit's mix: every channel rounded at its level, summed per side and panned, exactly, at
// hard stereo, mono and in between, for both interpolations and with the group mix off as on.
TEST(ReplayerMixer, EachVoiceRoundingIsTheChannelsSummedPerSideAndPanned) {
  const Module module = BusyModule();
  struct Case {
    Interpolation interpolation;
    int rate;
    int separation;
    std::uint8_t level3;
    bool groupMix;
  };
  const Case cases[] = {{Interpolation::kNearest, 22050, 100, 255, true}, {Interpolation::kNearest, 11025, 0, 200, true},
                        {Interpolation::kNearest, 48000, 40, 0, true},    {Interpolation::kLinear, 22222, 100, 128, true},
                        {Interpolation::kLinear, 44100, 0, 255, true},     {Interpolation::kNearest, 22050, 100, 77, false},
                        {Interpolation::kLinear, 8000, 0, 255, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " separation " << c.separation << " level " << int{c.level3}
                                    << " group mix " << c.groupMix);
    ReplayerOptions options;
    options.interpolation = c.interpolation;
    options.rate = c.rate;
    Replayer viaChannels(module, options);
    Replayer direct(module, options);
    for (Replayer* r : {&viaChannels, &direct}) {
      r->SetChannelLevel(1, 255);
      r->SetChannelLevel(2, c.level3);
    }
    AllowGroupMix(c.groupMix);
    constexpr std::size_t kFrames = 700;  // blocks that do not line up with ticks
    std::vector<std::int32_t> channels(4 * kFrames);
    std::vector<std::int16_t> got(2 * kFrames);
    std::size_t mismatches = 0;
    long long energy = 0;
    for (int block = 0; block < 60; ++block) {
      viaChannels.RenderChannels(channels.data(), kFrames);
      direct.RenderStereo(got.data(), kFrames, c.separation, Rounding::kEachVoice);
      const auto expected = PanChannels(channels, 4, c.separation);
      for (std::size_t i = 0; i < 2 * kFrames; ++i) {
        mismatches += expected[i] != got[i];
        energy += std::abs(got[i]);
      }
    }
    AllowGroupMix(true);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(energy, 1000000) << "the module should be heard";
  }
}

// The sixteen-frame group mix, in 128-bit vectors and in 256-bit ones where the CPU has them,
// and the scalar loop are one arithmetic: the same output to the bit, for every rounding,
// interpolation and panning, at rates where a frame steps less than a byte (the groups' case)
// and more.
TEST(ReplayerMixer, GroupMixAndScalarLoopGiveTheSameOutput) {
  const Module module = BusyModule();
  for (const bool wide : {true, false})
    for (const Interpolation interpolation : {Interpolation::kNearest, Interpolation::kLinear})
      for (const Rounding rounding : {Rounding::kSum, Rounding::kEachVoice})
        for (const int separation : {100, 0, 60})
          for (const int rate : {8000, 22050, 96000}) {
            SCOPED_TRACE(testing::Message() << "wide " << wide << " linear " << (interpolation == Interpolation::kLinear)
                                            << " each voice " << (rounding == Rounding::kEachVoice) << " separation "
                                            << separation << " rate " << rate);
            ReplayerOptions options;
            options.interpolation = interpolation;
            options.rate = rate;
            Replayer grouped(module, options), scalar(module, options);
            grouped.SetChannelLevel(3, 190);
            scalar.SetChannelLevel(3, 190);
            std::vector<std::int16_t> a(2 * 999), b(2 * 999);
            std::size_t mismatches = 0;
            AllowWideGroupMix(wide);
            for (int block = 0; block < 2 * rate / 999; ++block) {
              grouped.RenderStereo(a.data(), 999, separation, rounding);
              AllowGroupMix(false);
              scalar.RenderStereo(b.data(), 999, separation, rounding);
              AllowGroupMix(true);
              mismatches += static_cast<std::size_t>(std::inner_product(a.begin(), a.end(), b.begin(), 0, std::plus<>(),
                                                                        std::not_equal_to<>()));
            }
            AllowWideGroupMix(true);
            EXPECT_EQ(mismatches, 0u);
          }
}

TEST(ReplayerMixer, StereoMixMatchesChannelsPannedWithinOneStep) {
  const Module module = BusyModule();
  struct Case {
    Interpolation interpolation;
    int separation;
    std::uint8_t level3;  // channel 3's level; 0 as in a solo
  };
  const Case cases[] = {{Interpolation::kNearest, 100, 255}, {Interpolation::kNearest, 0, 255},
                        {Interpolation::kNearest, 40, 0},    {Interpolation::kLinear, 100, 128},
                        {Interpolation::kLinear, 70, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "separation " << c.separation << " level " << int{c.level3});
    ReplayerOptions options;
    options.interpolation = c.interpolation;
    options.rate = 22050;
    Replayer viaChannels(module, options);
    Replayer direct(module, options);
    viaChannels.SetChannelLevel(2, c.level3);
    direct.SetChannelLevel(2, c.level3);
    constexpr std::size_t kFrames = 700;  // blocks that do not line up with ticks
    std::vector<std::int32_t> channels(4 * kFrames);
    std::vector<std::int16_t> got(2 * kFrames);
    int worst = 0;
    long long energy = 0;
    for (int block = 0; block < 60; ++block) {
      viaChannels.RenderChannels(channels.data(), kFrames);
      const auto expected = PanChannels(channels, 4, c.separation);
      direct.RenderStereo(got.data(), kFrames, c.separation);
      for (std::size_t i = 0; i < 2 * kFrames; ++i) {
        worst = std::max(worst, std::abs(expected[i] - got[i]));
        energy += std::abs(got[i]);
      }
    }
    // The channel path rounds each of the four channels before panning, the direct one only
    // the sum: a step of 16 bits per channel at most.
    EXPECT_LE(worst, 4);
    EXPECT_GT(energy, 1000000) << "the module should be heard";
  }
}

// At full channel levels (as before any SetChannelLevel) and hard panning, the nearest stereo
// mix loses nothing to rounding: each side is exactly twice the sum of its two channels, at
// every rate (low rates step past a byte a frame, high ones hold each byte for several).
TEST(ReplayerMixer, NearestStereoAtFullLevelIsExactlyTheChannelSums) {
  const Module module = BusyModule();
  for (int rate : {8000, 22050, 44100, 96000}) {
    SCOPED_TRACE(rate);
    ReplayerOptions options;
    options.rate = rate;
    Replayer viaChannels(module, options);
    Replayer direct(module, options);
    constexpr std::size_t kFrames = 1000;
    std::vector<std::int32_t> channels(4 * kFrames);
    std::vector<std::int16_t> got(2 * kFrames);
    std::size_t mismatches = 0;
    long long energy = 0;
    for (int block = 0; block < 3 * rate / static_cast<int>(kFrames); ++block) {
      viaChannels.RenderChannels(channels.data(), kFrames);
      direct.RenderStereo(got.data(), kFrames, 100);
      for (std::size_t i = 0; i < kFrames; ++i) {
        const std::int32_t* frame = &channels[4 * i];
        const int left = std::clamp(2 * (frame[0] + frame[3]), -32768, 32767);
        const int right = std::clamp(2 * (frame[1] + frame[2]), -32768, 32767);
        mismatches += (got[2 * i] != left) + (got[2 * i + 1] != right);
        energy += std::abs(left) + std::abs(right);
      }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(energy, 1000000) << "the module should be heard";
  }
}
