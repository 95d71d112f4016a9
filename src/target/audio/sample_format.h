// The sample formats of the devices: what a 16-bit signal becomes on the way through a
// device's DAC, expressed back in 16 bits for the host stream. Only the resolution is lost,
// as it is on the hardware; the range stays the same.
#pragma once

#include <cstdint>

#include "target/audio/device_profile.h"

namespace target::audio {

// An 8-bit unsigned DAC: 128 is silence.
constexpr std::uint8_t ToUnsigned8(std::int16_t sample) {
  return static_cast<std::uint8_t>((sample + 32768) >> 8);
}
constexpr std::int16_t FromUnsigned8(std::uint8_t level) {
  return static_cast<std::int16_t>((level - 128) * 256);
}

// The speaker's 64 pulse widths: 32 is silence.
inline constexpr int kSpeakerLevels = 64;
constexpr std::uint8_t ToSpeakerLevel(std::int16_t sample) {
  return static_cast<std::uint8_t>((sample + 32768) >> 10);
}
constexpr std::int16_t FromSpeakerLevel(std::uint8_t level) {
  return static_cast<std::int16_t>((level - kSpeakerLevels / 2) * 1024);
}

constexpr std::int16_t ThroughDevice(SampleFormat format, std::int16_t sample) {
  switch (format) {
    case SampleFormat::kSpeaker6Bit:
      return FromSpeakerLevel(ToSpeakerLevel(sample));
    case SampleFormat::kUnsigned8Bit:
      return FromUnsigned8(ToUnsigned8(sample));
    case SampleFormat::kSigned16Bit:
      break;
  }
  return sample;
}

}  // namespace target::audio
