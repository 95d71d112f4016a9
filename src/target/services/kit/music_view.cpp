/*
 * Copies the replayer's state into a plain value for display and turns periods into note names.
 * The kit calls ReadMusicView right after mixing a block, still holding its playback lock, so
 * module and replayer cannot be freed meanwhile; the view keeps no reference to either. Meter
 * works out each channel's loudness by scanning sample bytes the voice has just passed.
 */
#include "target/services/kit/music_view.h"

#include <algorithm>
#include <cstdlib>

#include "target/sound/period_table.h"
#include "target/sound/replayer.h"

namespace target {
namespace {

// The meter looks at the stretch the voice has just played: about 6 ms at the tracker's
// middle C, enough to catch a waveform's peak without lagging a note's start.
constexpr std::uint32_t kMeterWindowBytes = 48;

std::uint8_t Meter(const sound::Module& module, const sound::PaulaVoice& voice, int level) {
  if (voice.idle() || voice.blockBytes() == 0) return 0;
  const auto data = module.sampleData();
  // The upper 32 bits of the position are whole bytes into the block; the cap lets a voice at the
  // block's end still meter its last bytes.
  const auto at = static_cast<std::uint32_t>(std::min<std::uint64_t>(voice.position() >> 32, voice.blockBytes()));
  // At byte 100 the scan covers 52 to 100; at byte 20 it starts at 0.
  const std::uint32_t from = at > kMeterWindowBytes ? at - kMeterWindowBytes : 0;
  int peak = 0;
  for (std::uint32_t i = from; i <= at && i < voice.blockBytes(); ++i) {
    const std::size_t byte = std::size_t{voice.blockStart()} + i;
    if (byte >= data.size()) break;
    peak = std::max(peak, std::abs(int{data[byte]}));
  }
  // peak 0..128, volume 0..64, level 0..255: the product scaled to 0..255.
  const long scaled = long{peak} * voice.volume() * level / (128L * 64);
  // Peak 64, volume 32 and level 255 give 522240 / 8192, so 63.
  return static_cast<std::uint8_t>(std::min<long>(scaled, 255));
}

}  // namespace

MusicView ReadMusicView(const sound::Module& module, const sound::Replayer& replayer, std::uint32_t levels) {
  MusicView view;
  view.playing = true;
  view.order = replayer.playingOrder();
  view.songLength = module.songLength();
  view.pattern = module.order(view.order);
  view.row = replayer.playingRow();
  view.speed = replayer.speed();
  view.tempo = replayer.tempo();
  for (int c = 0; c < 4; ++c) {
    const sound::ChannelState& state = replayer.channel(c);
    ChannelView& out = view.channels[static_cast<std::size_t>(c)];
    out.period = state.period;
    out.sample = state.instrument;
    out.volume = state.volume;
    // Channel c's level is byte c of the packed word: channel 2 shifts by 16.
    out.meter = Meter(module, replayer.voice(c), static_cast<int>((levels >> (8 * c)) & 0xFF));
  }
  return view;
}

void NoteName(std::uint16_t period, char out[4]) {
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (period == 0) {
    out[0] = out[1] = out[2] = '-';
    out[3] = 0;
    return;
  }
  int best = 0;
  // The strict comparison keeps the lower index when two notes are equally near.
  for (int i = 1; i < sound::kNotesPerFinetune; ++i)
    if (std::abs(int{sound::kPeriodTable[static_cast<std::size_t>(i)]} - period) <
        std::abs(int{sound::kPeriodTable[static_cast<std::size_t>(best)]} - period))
      best = i;
  out[0] = kNames[best % 12][0];
  out[1] = kNames[best % 12][1];
  // Index 18 is name 6 in the second octave, so "F#2".
  out[2] = static_cast<char>('1' + best / 12);
  out[3] = 0;
}

}  // namespace target
