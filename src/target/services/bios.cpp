/*
 * Charges emulated time for teletype and keyboard calls, and lets a pending break win over a
 * waiting keystroke.
 */
#include "target/services/bios.h"

#include "target/machine/machine.h"

namespace target {

void BiosCheckBreak(Machine& m) {
  if (m.keyboard().breakRequested()) m.EndWithBreak();
}

void BiosTeletype(Machine& m, std::string_view text) {
  for (const char ch : text) {
    m.AdvanceCpu(kConsoleCharNs);
    m.console().Put(ch);
  }
}

void BiosWaitForKey(Machine& m) {
  BiosCheckBreak(m);
  // Waking does not prove a key came, so the keyboard is asked again.
  while (!m.keyboard().keyWaiting()) {
    m.host().WaitForInput(m);
    BiosCheckBreak(m);
  }
  m.AdvanceCpu(kKeyboardBiosNs);
}

}  // namespace target
