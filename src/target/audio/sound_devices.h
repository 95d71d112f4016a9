// The kit's sound devices, one row each: the menu key, the code MusicSelectDevice returns, the
// menu line, the hardware the probe must find for the row to be offered, and how the device
// makes its sound. The menu and the output profiles both read this one table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace target::audio {

// What the probe must find for a device to be in the menu.
enum class Needs {
  kNothing,           // always offered
  kParallelPort,      // LPT `port` (the row's own)
  kTwoParallelPorts,  // LPT1 and LPT2
  kSoundBlaster,      // a card at any of its ports
  kStereoOn1,         // the adapter, on whichever LPT port it sits
};

// How the device sounds (see DeviceProfile).
enum class SoundRule {
  kSilent,        // plays nothing
  kSpeaker,       // 6-bit pulse widths at the typed rate, through the speaker's low-pass
  kMono8,         // an 8-bit DAC at the typed rate
  kStereo8,       // two 8-bit DACs at the typed rate
  kSoundBlaster,  // 8-bit mono at the rate its time constant gives
  kSoundSource,   // 8-bit mono at the Sound Source's own fixed rate
};

struct SoundDevice {
  char key;             // what the viewer types at the menu
  std::uint16_t code;   // what MusicSelectDevice returns for it
  const char* line;     // the menu line; '#' stands for the port digit (see MenuLine)
  Needs needs;
  int port;             // the LPT port of a parallel-port device, else 0
  SoundRule sound;
};

// Every device the kit knows, in the order of its menu.
std::span<const SoundDevice> SoundDevices();

// The device of a code, or nothing for a code that names no device.
const SoundDevice* FindSoundDevice(std::uint16_t code);

// What the probe found.
struct ProbedHardware {
  int parallelPorts = 0;
  std::optional<int> soundBlasterPort;  // 0x210..0x260
  std::optional<int> stereoOn1Port;     // its LPT port
};

bool Offered(const SoundDevice& device, const ProbedHardware& hardware);
// The device's menu line with its port filled in, padded to the menu's 21 columns.
std::string MenuLine(const SoundDevice& device, const ProbedHardware& hardware);

}  // namespace target::audio
