// The kit's playback calls: loading a module, starting it on a device, channel levels, stop.
#include "target/services/kit/kit.h"

#include "music/music.h"
#include "target/audio/device_profile.h"
#include "target/audio/output_chain.h"
#include "target/services/kit/playback.h"
#include "target/machine/machine.h"

namespace target {
namespace {

constexpr std::uint16_t kRestartAtSongEnd = 4;  // SongEndMode: play on from the first order

}  // namespace

SoundKit::SoundKit(Machine& machine) : machine_(machine) {}
SoundKit::~SoundKit() = default;

void SoundKit::Volume(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4) {
  FlushPull();  // what was due before this moment keeps the old levels
  levels_.store(audio::PackChannelLevels(c1, c2, c3, c4));
}

std::uint16_t SoundKit::Start(std::uint16_t device, std::uint16_t rate,
                              std::uint16_t skipVolumeSlides, std::uint16_t songEndMode,
                              std::string_view moduleFileName) {
  if (playing_) return kMusicAlreadyPlaying;
  std::vector<std::uint8_t> bytes;
  if (const std::uint16_t result = ReadModuleFile(moduleFileName, bytes); result != kMusicOk) return result;
  std::optional<sound::Module> module = sound::Module::Parse(bytes);
  bytes = {};
  if (!module) return kMusicFileError;
  if (module->memoryBytes() > std::size_t{machine_.config().dosMemoryKb} * 1024) return kMusicOutOfMemory;

  const std::optional<audio::DeviceProfile> profile =
      audio::ProfileFor(device, rate, machine_.config().cleanAudio, machine_.config().linearInterpolation);
  std::unique_ptr<Playback> playback;
  if (profile) {
    sound::ReplayerOptions options;
    options.rate = profile->rateHz;
    options.interpolation =
        profile->linearInterpolation ? sound::Interpolation::kLinear : sound::Interpolation::kNearest;
    options.skipVolumeSlides = skipVolumeSlides == 1;
    options.restartAtSongEnd = songEndMode == kRestartAtSongEnd;
    playback = std::make_unique<Playback>(std::move(*module), options, *profile, levels_);
  }
  // Loading took emulated time; everything before this moment was silence.
  FlushPull();
  {
    const std::lock_guard lock(playbackMutex_);
    playback_ = std::move(playback);
  }
  deviceRateHz_.store(profile ? profile->rateHz : 0);
  playing_.store(true);
  return kMusicOk;
}

void SoundKit::Stop() {
  if (!playing_) return;
  FlushPull();
  // Silence first: a render that starts from here on plays nothing; one in flight is waited for
  // by the lock before anything it uses is freed.
  playing_.store(false);
  deviceRateHz_.store(0);
  std::unique_ptr<Playback> freed;
  {
    const std::lock_guard lock(playbackMutex_);
    freed = std::move(playback_);
  }
}

}  // namespace target
