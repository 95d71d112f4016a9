// The host's sound: an SDL audio device at 48 kHz, 16-bit stereo, with a buffer of 20 ms,
// whose callback pulls the kit's host stream. Without a device the show runs silently.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace target {

class SoundKit;

class AudioOutput {
 public:
  // Sees, on the audio thread, every block handed to the device (a recording's sound).
  using Tap = std::function<void(const std::int16_t* interleavedStereo, std::size_t frames)>;

  explicit AudioOutput(SoundKit& kit, Tap tap = {});  // opens and starts the device, or warns once
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void Close();  // stops the callback; after this the kit is no longer pulled
  bool open() const { return device_ != 0; }

 private:
  static void Callback(void* self, Uint8* stream, int length);

  SoundKit& kit_;
  Tap tap_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace target
