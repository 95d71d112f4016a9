// The kit's hardware probe and its console device menu.
#include <string>

#include "target/services/kit/kit.h"
#include "target/machine/machine.h"

namespace target {
namespace {

std::string Pad21(std::string name) {
  name.resize(21, ' ');
  return name;
}

}  // namespace

void SoundKit::Init() {
  const MachineConfig& c = machine_.config();
  rows_.clear();
  auto add = [this](char key, std::string name) {
    const std::uint16_t code = key == 'p' ? 255 : static_cast<std::uint16_t>(key - 'a');
    rows_.push_back({key, code, Pad21(std::move(name))});
  };
  add('a', "PC Speaker");
  for (int port = 1; port <= c.parallelPorts && port <= 3; ++port)
    add(static_cast<char>('a' + port), "D/A converter on LPT" + std::to_string(port));
  if (c.parallelPorts >= 2) {
    add('e', "D/A on 1&2   (Stereo)");
    add('f', "D/A on 1&2     (Mono)");
  }
  if (c.soundBlasterPort) {
    const int middle = (*c.soundBlasterPort >> 4) & 0xF;
    add('h', std::string("Sound Blaster   (2") + static_cast<char>('0' + middle) + "0)");
  }
  if (c.stereoOn1Port)
    add('k', "\"Stereo-on-1\"  (LPT" + std::to_string(*c.stereoOn1Port) + ")");
  for (int port = 1; port <= c.parallelPorts && port <= 3; ++port)
    add(static_cast<char>('k' + port), "Disney Snd Src (LPT" + std::to_string(port) + ")");
  add('p', "Silence!");
}

std::uint16_t SoundKit::SelectDevice() {
  Machine& m = machine_;
  auto out = [&m](std::string_view text) {
    if (m.keyboard().breakRequested()) m.EndWithBreak();
    for (const char ch : text) {
      m.AdvanceCpu(kConsoleCharNs);
      m.console().Put(ch);
    }
  };
  for (const DeviceRow& row : rows_) {
    out(std::string(1, row.key));
    out(".    ");
    out(row.name);
    out("\r\n");
  }
  out("\n\rSelect an output device : ");
  for (;;) {
    while (!m.keyboard().keyWaiting()) {
      if (m.keyboard().breakRequested()) m.EndWithBreak();
      m.host().WaitForInput(m);
    }
    if (m.keyboard().breakRequested()) m.EndWithBreak();
    m.AdvanceCpu(kKeyboardBiosNs);
    const char key = static_cast<char>(m.keyboard().TakeKeystroke().character);
    for (const DeviceRow& row : rows_) {
      if (row.key != key) continue;
      if (row.code != 255) out(std::string(1, key));
      out("\r\n");
      return row.code;
    }
  }
}

}  // namespace target
