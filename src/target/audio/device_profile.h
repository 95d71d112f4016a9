// What each output device of the kit's menu does to the sound: the rate it plays at, its
// channels, its sample format and its analogue colour. Everything a device is ends up in the
// host stream (kHostAudioRate, 16-bit stereo).
#pragma once

#include <cstdint>
#include <optional>

namespace target::audio {

// A few device codes by name (the whole list, with keys and menu lines, is sound_devices.h).
inline constexpr std::uint16_t kPcSpeaker = 0;
inline constexpr std::uint16_t kDacLpt1 = 1;
inline constexpr std::uint16_t kSoundBlaster = 7;

// The typed MixingSpeed is clamped into this range; 0 and 65535 are legal to type.
inline constexpr int kMinMixingRateHz = 4'000;
inline constexpr int kMaxMixingRateHz = 48'000;
// The card's 8-bit single-cycle DMA mode tops out here.
inline constexpr int kSoundBlasterMaxRateHz = 44'100;
// The Sound Source's FIFO is drained by its own clock, whatever the host asks for.
inline constexpr int kSoundSourceRateHz = 7'000;

enum class SampleFormat {
  kSpeaker6Bit,    // 64 pulse widths of the timer-driven speaker
  kUnsigned8Bit,   // an 8-bit DAC (parallel-port resistor ladders, the SB, the Sound Source)
  kSigned16Bit,    // --audio clean
};

struct DeviceProfile {
  int rateHz;            // the rate the kit mixes at and the device plays at
  bool stereo;           // channels 1 and 4 left, 2 and 3 right; else one mono signal
  SampleFormat format;
  bool speakerLowPass;   // the cone and its housing round off the pulse train
  bool linearInterpolation;  // the mixer's sample interpolation
};

int ClampMixingRate(std::uint16_t typedHz);
// The rate the card's time constant really gives: TC = 256 - 1,000,000 div rate, played at
// 1,000,000 / (256 - TC). TC is kept low enough that the result stays within the card's limit.
int SoundBlasterRate(std::uint16_t typedHz);

// The profile of a device of the table (sound_devices.h), or nothing for "Silence!" and for a
// code that names no device (those play silently). `clean` replaces every device by 16-bit stereo at the host rate, interpolated.
std::optional<DeviceProfile> ProfileFor(std::uint16_t device, std::uint16_t typedHz, bool clean,
                                        bool linearInterpolation);

}  // namespace target::audio
