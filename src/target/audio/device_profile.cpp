/*
 * Turns a device code and a typed rate into the settings a sound is played with, keeping no state
 * between calls. ProfileFor finds the code's row in the device table and lets the row's sound rule
 * pick rate, channels and format. Typed rates are clamped before use, so the divisions by them
 * never meet a zero.
 */
#include "target/audio/device_profile.h"

#include <algorithm>

#include "target/audio/host_audio.h"
#include "target/audio/sound_devices.h"

namespace target::audio {
namespace {

constexpr int kMicrosecondsPerSecond = 1'000'000;

}  // namespace

int ClampMixingRate(std::uint16_t typedHz) {
  return std::clamp(static_cast<int>(typedHz), kMinMixingRateHz, kMaxMixingRateHz);
}

int SoundBlasterRate(std::uint16_t typedHz) {
  const int wanted = std::min(ClampMixingRate(typedHz), kSoundBlasterMaxRateHz);
  // 256 - TC is the sample period in microseconds; the smallest period within the limit.
  constexpr int kShortestPeriod =
      (kMicrosecondsPerSecond + kSoundBlasterMaxRateHz - 1) / kSoundBlasterMaxRateHz;
  // Typed 22050 gives a period of 45, TC 211 and 22,222 Hz. Typed 44100 gives 22, which would play
  // at 45,454 Hz, so the period is raised to 23 and the result is 43,478 Hz.
  const int timeConstant = 256 - kMicrosecondsPerSecond / wanted;
  const int period = std::max(256 - timeConstant, kShortestPeriod);
  return kMicrosecondsPerSecond / period;
}

std::optional<DeviceProfile> ProfileFor(std::uint16_t device, std::uint16_t typedHz, bool clean,
                                        bool linearInterpolation) {
  const SoundDevice* known = FindSoundDevice(device);
  if (!known || known->sound == SoundRule::kSilent) return std::nullopt;
  // Tested after the silent and unknown codes, so those stay without a profile even when `clean`
  // is set.
  if (clean) return DeviceProfile{kHostAudioRate, true, SampleFormat::kSigned16Bit, false, true};

  const int typed = ClampMixingRate(typedHz);
  switch (known->sound) {
    case SoundRule::kSpeaker:
      return DeviceProfile{typed, false, SampleFormat::kSpeaker6Bit, true, linearInterpolation};
    case SoundRule::kStereo8:
      return DeviceProfile{typed, true, SampleFormat::kUnsigned8Bit, false, linearInterpolation};
    case SoundRule::kSoundBlaster:
      return DeviceProfile{SoundBlasterRate(typedHz), false, SampleFormat::kUnsigned8Bit, false,
                           linearInterpolation};
    case SoundRule::kSoundSource:
      return DeviceProfile{kSoundSourceRateHz, false, SampleFormat::kUnsigned8Bit, false,
                           linearInterpolation};
    case SoundRule::kMono8:
      return DeviceProfile{typed, false, SampleFormat::kUnsigned8Bit, false, linearInterpolation};
    case SoundRule::kSilent:
      break;
  }
  return std::nullopt;
}

}  // namespace target::audio
