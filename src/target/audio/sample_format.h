// The sample formats of the devices: what a 16-bit signal becomes on the way through a
// device's DAC, expressed back in 16 bits for the host stream. Only the resolution is lost,
// as it is on the hardware; the range stays the same.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A block of samples through the device. Taking the top 8 (or 6) bits of the sample offset by
// 32768 and putting the offset back is clearing its low bits: one mask, eight samples at a time.
inline void ThroughDevice(SampleFormat format, std::int16_t* samples, std::size_t count) {
  const int lowBits = format == SampleFormat::kSpeaker6Bit ? 10 : format == SampleFormat::kUnsigned8Bit ? 8 : 0;
  if (lowBits == 0) return;
  const auto mask = static_cast<std::int16_t>(-(1 << lowBits));
  std::int16_t* const end = samples + count;
#if defined(__SSE2__)
  const __m128i masks = _mm_set1_epi16(mask);
  for (; end - samples >= 8; samples += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(samples);
    _mm_storeu_si128(at, _mm_and_si128(_mm_loadu_si128(at), masks));
  }
#endif
  for (; samples != end; ++samples) *samples = static_cast<std::int16_t>(*samples & mask);
}

}  // namespace target::audio
