/*
 * Holds the fixed table of devices and answers questions about its rows: which code belongs to
 * which row, whether the probed hardware allows a row, and how its menu text reads. The table is
 * constant, so the rows handed out by pointer or span stay valid for the whole run. Lookup goes by
 * code, while Offered and MenuLine take a row together with the probe's result.
 */
#include "target/audio/sound_devices.h"

#include <algorithm>

namespace target::audio {
namespace {

constexpr std::size_t kMenuLineWidth = 21;

// The kit's menu, as its probe lays it out; the codes are the kit's own (6, 8, 9, 14 and 15 are
// devices it no longer offers).
constexpr SoundDevice kDevices[] = {
    {'a', 0, "PC Speaker", Needs::kNothing, 0, SoundRule::kSpeaker},
    {'b', 1, "D/A converter on LPT#", Needs::kParallelPort, 1, SoundRule::kMono8},
    {'c', 2, "D/A converter on LPT#", Needs::kParallelPort, 2, SoundRule::kMono8},
    {'d', 3, "D/A converter on LPT#", Needs::kParallelPort, 3, SoundRule::kMono8},
    {'e', 4, "D/A on 1&2   (Stereo)", Needs::kTwoParallelPorts, 0, SoundRule::kStereo8},
    {'f', 5, "D/A on 1&2     (Mono)", Needs::kTwoParallelPorts, 0, SoundRule::kMono8},
    {'h', 7, "Sound Blaster   (2#0)", Needs::kSoundBlaster, 0, SoundRule::kSoundBlaster},
    {'k', 10, "\"Stereo-on-1\"  (LPT#)", Needs::kStereoOn1, 0, SoundRule::kStereo8},
    {'l', 11, "Disney Snd Src (LPT#)", Needs::kParallelPort, 1, SoundRule::kSoundSource},
    {'m', 12, "Disney Snd Src (LPT#)", Needs::kParallelPort, 2, SoundRule::kSoundSource},
    {'n', 13, "Disney Snd Src (LPT#)", Needs::kParallelPort, 3, SoundRule::kSoundSource},
    {'p', 255, "Silence!", Needs::kNothing, 0, SoundRule::kSilent},
};

// The digit a row's '#' stands for: its own LPT port, the card's middle port digit (2x0h), or
// the adapter's port.
int PortDigit(const SoundDevice& device, const ProbedHardware& hardware) {
  // Port 0x220 shifted right by 4 is 0x22, whose low four bits give 2, so the row reads "(220)". A
  // port that was not found counts as 0.
  switch (device.needs) {
    case Needs::kSoundBlaster:
      return (hardware.soundBlasterPort.value_or(0) >> 4) & 0xF;
    case Needs::kStereoOn1:
      return hardware.stereoOn1Port.value_or(0);
    default:
      return device.port;
  }
}

}  // namespace

std::span<const SoundDevice> SoundDevices() { return kDevices; }

// Code 255 finds the silent row, while a gap such as 6 gives null; callers must test for null
// before using the row.
const SoundDevice* FindSoundDevice(std::uint16_t code) {
  const auto* found =
      std::find_if(std::begin(kDevices), std::end(kDevices), [code](const SoundDevice& d) { return d.code == code; });
  return found == std::end(kDevices) ? nullptr : found;
}

bool Offered(const SoundDevice& device, const ProbedHardware& hardware) {
  switch (device.needs) {
    case Needs::kNothing:
      return true;
    case Needs::kParallelPort:
      // The count is compared with a port number, so ports are taken to be numbered from 1 without
      // gaps: with two found, LPT1 and LPT2 pass and LPT3 does not.
      return hardware.parallelPorts >= device.port;
    case Needs::kTwoParallelPorts:
      return hardware.parallelPorts >= 2;
    case Needs::kSoundBlaster:
      return hardware.soundBlasterPort.has_value();
    case Needs::kStereoOn1:
      return hardware.stereoOn1Port.has_value();
  }
  return false;
}

std::string MenuLine(const SoundDevice& device, const ProbedHardware& hardware) {
  std::string line = device.line;
  // Only the first '#' is replaced, by a single character, so the digit must lie in 0..9; rows
  // without one keep their text.
  if (const auto hash = line.find('#'); hash != std::string::npos)
    line[hash] = static_cast<char>('0' + PortDigit(device, hardware));
  // Pads short lines with blanks, but would also cut a table text longer than the width.
  line.resize(kMenuLineWidth, ' ');
  return line;
}

}  // namespace target::audio
