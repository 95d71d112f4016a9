/*
 * Plays a SoundKit through an SDL device that pulls its samples: SDL's audio thread runs the
 * callback, which renders at the current speed, applies volume and mute, then passes the result to
 * the tap. A failed open is reported on stderr and leaves no device, so the show goes on silently.
 * The kit pointer is shared with that thread and is swapped under the device lock.
 */
#include "target/frontends/window/audio_output.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "target/services/kit/kit.h"
#include "target/frontends/window/sdl_drivers.h"
#include "target/frontends/window/window_settings.h"

namespace target {
namespace {

constexpr int kChannels = 2;
constexpr int kBufferFrames = kHostAudioRate / 50;  // 20 ms

}  // namespace

AudioOutput::AudioOutput(SoundKit& kit, Tap tap, const std::optional<std::string>& name, Speed speed)
    : kit_(&kit), tap_(std::move(tap)), speed_(std::move(speed)) {
  SilenceAlsaDiagnostics();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "xmas93: no audio device (%s); the show runs silently\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kHostAudioRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = &AudioOutput::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the device wants.
  device_ = SDL_OpenAudioDevice(name ? name->c_str() : nullptr, 0, &wanted, &obtained, 0);
  // A named device that fails to open is not replaced by the default one.
  if (device_ == 0 && name) {
    std::fprintf(stderr, "xmas93: no audio device named '%s' (%s; xmas93 --audio-device list names them); the show runs silently\n",
                 name->c_str(), SDL_GetError());
    return;
  }
  if (device_ == 0) {
    std::fprintf(stderr, "xmas93: no audio device (%s); the show runs silently\n", SDL_GetError());
    return;
  }
  // SDL opens devices paused, so callbacks start only here, with the members already set.
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() { Close(); }

// SDL stops the callback before closing returns; zeroing the id makes a repeated call, such as the
// destructor's, do nothing.
void AudioOutput::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

// The lock keeps the callback out, so on return it no longer uses the old kit. Null gives silence.
void AudioOutput::SetKit(SoundKit* kit) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  kit_ = kit;
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  // SDL gives the length in bytes, four per stereo frame: 3840 bytes are 960 frames.
  const int frames = length / static_cast<int>(sizeof(std::int16_t) * kChannels);
  auto& output = *static_cast<AudioOutput*>(self);
  SoundKit* kit = output.kit_;
  const double speed = output.speed_ ? output.speed_() : 1.0;
  output.slowed_.Render(speed, out, static_cast<std::size_t>(frames), [kit](std::int16_t* o, std::size_t n) {
    if (kit)
      kit->RenderHostAudio(o, n);
    else
      std::fill_n(o, n * kChannels, std::int16_t{0});
  });
  ScaleByVolume(out, static_cast<std::size_t>(frames) * kChannels, output.volume_.load());
  // Muting comes after rendering, so the render still runs while muted and the tap receives
  // silence.
  if (output.muted_.load()) std::fill_n(out, static_cast<std::size_t>(frames) * kChannels, std::int16_t{0});
  if (output.tap_) output.tap_(out, static_cast<std::size_t>(frames));
}

bool ListAudioDevices() {
  SilenceAlsaDiagnostics();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "xmas93: no audio (%s)\n", SDL_GetError());
    return false;
  }
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) std::printf("%s\n", name);
  // SDL returns -1 when it can't list devices; that still counts as success.
  if (count <= 0) std::fprintf(stderr, "xmas93: the audio driver names no outputs (the default one is used)\n");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

}  // namespace target
