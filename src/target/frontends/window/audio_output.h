// The host's sound: an SDL audio device at 48 kHz, 16-bit stereo, with a buffer of 20 ms,
// whose callback pulls the kit's host stream. Without a device the show runs silently.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "target/runner/console/slowed_sound.h"

namespace target {

class SoundKit;

class AudioOutput {
 public:
  // Sees, on the audio thread, every block handed to the device (a recording's sound).
  using Tap = std::function<void(const std::int16_t* interleavedStereo, std::size_t frames)>;

  // Opens and starts the host's output `device` (by name; nullopt: the default one), or warns
  // once that the show runs silently. `speed` says how fast the sound goes (1 real time, 0
  // paused), asked on the audio thread at each block.
  using Speed = std::function<double()>;
  explicit AudioOutput(SoundKit& kit, Tap tap = {}, const std::optional<std::string>& device = std::nullopt,
                       Speed speed = {});
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void Close();  // stops the callback; after this the kit is no longer pulled
  // The kit to pull from now on (a machine powered on afresh); null: silence. Waits for a
  // block in progress, so the kit let go of is no longer touched when this returns.
  void SetKit(SoundKit* kit);
  // Silence instead of the sound, the kit playing on (a recording holds the silence heard).
  void SetMuted(bool muted) { muted_.store(muted); }
  bool open() const { return device_ != 0; }
  // The volume from the next block on, in percent (0..100): what is heard, and recorded.
  void SetVolume(int percent) { volume_.store(percent); }

 private:
  static void Callback(void* self, Uint8* stream, int length);

  SoundKit* kit_;
  Tap tap_;
  Speed speed_;
  SlowedSound slowed_;
  std::atomic<bool> muted_{false};
  SDL_AudioDeviceID device_ = 0;
  std::atomic<int> volume_{100};
};

}  // namespace target
