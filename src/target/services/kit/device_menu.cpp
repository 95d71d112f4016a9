// The kit's hardware probe and its console device menu.
#include <string>

#include "target/audio/sound_devices.h"
#include "target/services/bios.h"
#include "target/services/kit/kit.h"
#include "target/machine/machine.h"

namespace target {

// Starts from an empty list, so a second probe replaces the menu instead of doubling it; rows keep
// the device table's order.
void SoundKit::Init() {
  const MachineConfig& c = machine_.config();
  const audio::ProbedHardware found{c.parallelPorts, c.soundBlasterPort, c.stereoOn1Port};
  rows_.clear();
  for (const audio::SoundDevice& device : audio::SoundDevices())
    if (audio::Offered(device, found)) rows_.push_back({device.key, device.code, audio::MenuLine(device, found)});
}

// Needs Init first: with no rows no key can match, and the loop returns only on a match.
std::uint16_t SoundKit::SelectDevice() {
  Machine& m = machine_;
  auto out = [&m](std::string_view text) {
    BiosCheckBreak(m);
    BiosTeletype(m, text);
  };
  for (const DeviceRow& row : rows_) {
    out(std::string(1, row.key));
    out(".    ");
    out(row.name);
    out("\r\n");
  }
  out("\n\rSelect an output device : ");
  for (;;) {
    BiosWaitForKey(m);
    const char key = static_cast<char>(m.keyboard().TakeKeystroke().character);
    for (const DeviceRow& row : rows_) {
      // The match is exact, so an upper-case letter is dropped without an echo and the wait starts
      // again.
      if (row.key != key) continue;
      // "Silence!" is chosen without an echo.
      if (audio::FindSoundDevice(row.code)->sound != audio::SoundRule::kSilent) out(std::string(1, key));
      out("\r\n");
      // The row's own code, not its position: rows_ leaves out devices that are not offered.
      return row.code;
    }
  }
}

}  // namespace target
