// The MOD player kit the show calls through music.h: the hardware probe and its device menu,
// module loading, background playback on the chosen device, channel volumes and stop.
// Front ends pull the host audio stream from it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "target/audio/host_audio.h"
#include "target/machine/costs.h"
#include "target/services/kit/music_view.h"

namespace target {

class Machine;

// One row of the device menu.
struct DeviceRow {
  char key;              // 'a'..'p'
  std::uint16_t code;    // the row index MusicSelectDevice returns (255 for "Silence!")
  std::string name;      // 21 characters, blank-padded
};

// Receives the host stream in headless runs: interleaved stereo frames at kHostAudioRate.
using HostAudioSink = std::function<void(const std::int16_t* interleavedStereo, std::size_t frames)>;

class SoundKit {
 public:
  explicit SoundKit(Machine& machine);
  ~SoundKit();
  SoundKit(const SoundKit&) = delete;
  SoundKit& operator=(const SoundKit&) = delete;

  // ---- The show's calls ----
  void Init();  // probes the hardware for the menu
  std::uint16_t SelectDevice();
  // Takes effect from the next mixed block; levels set before Start are the ones it starts at.
  void Volume(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4);
  // One of music.h's MusicStart results.
  std::uint16_t Start(std::uint16_t device, std::uint16_t rate, std::uint16_t skipVolumeSlides,
                      std::uint16_t songEndMode, std::string_view moduleFileName);
  void Stop();

  // ---- The machine and the front ends ----
  const std::vector<DeviceRow>& menuRows() const { return rows_; }
  bool playing() const { return playing_.load(); }
  // The rate the playing device mixes and plays at; 0 when nothing (audible) plays.
  int deviceRateHz() const { return deviceRateHz_.load(); }

  // Window front end, from its audio thread: the next `frames` frames of the host stream
  // (interleaved 16-bit stereo at kHostAudioRate); silence when nothing plays or muted.
  // Safe against the show's Start, Volume and Stop on another thread.
  void RenderHostAudio(std::int16_t* interleavedStereo, std::size_t frames);
  void SetMuted(bool muted) { muted_.store(muted); }

  // A viewer's console: once watched, every mixed block leaves a view of the music behind,
  // safe to read from any thread. Unwatched, mixing costs nothing more.
  void WatchMusic(bool watch) { watchMusic_.store(watch); }
  MusicView musicView() const;

  // Headless: from now on the stream is pulled by emulated time and handed to `sink`, silence
  // included, so sample n belongs to emulated time n / kHostAudioRate s. Call before the show
  // runs; RenderHostAudio is then not to be used.
  void PullByEmulatedTime(HostAudioSink sink);
  // Called by the machine whenever emulated time moves; costs one comparison unless a pull
  // is due.
  void AdvanceTo(Nanoseconds now) {
    if (now >= nextPullNs_) PullUpTo(now, false);
  }
  // The moment AdvanceTo next has work; the machine watches it through this reference.
  const Nanoseconds& nextPullDue() const { return nextPullNs_; }
  // Hands the sink every frame that belongs to the time before now (the end of a run).
  void FlushPull();

 private:
  struct Playback;  // the module, its replayer and the device's output chain

  // kMusicOk with the file's bytes, kMusicFileError, or kMusicOutOfMemory for a file larger
  // than the free DOS memory (which is then not read).
  std::uint16_t ReadModuleFile(std::string_view name, std::vector<std::uint8_t>& bytes);
  void PullUpTo(Nanoseconds now, bool everything);

  Machine& machine_;
  std::vector<DeviceRow> rows_;
  std::atomic<bool> playing_{false};
  std::atomic<bool> muted_{false};
  std::atomic<int> deviceRateHz_{0};
  std::atomic<std::uint32_t> levels_{0};  // silent until Volume is called

  std::atomic<bool> watchMusic_{false};
  mutable std::mutex viewMutex_;  // guards musicView_ alone, so a reader never waits for a mix
  MusicView musicView_;

  std::mutex playbackMutex_;  // guards playback_ against the audio thread
  std::unique_ptr<Playback> playback_;

  HostAudioSink sink_;
  std::int64_t framesPulled_ = 0;
  Nanoseconds nextPullNs_ = std::numeric_limits<Nanoseconds>::max();
};

}  // namespace target
