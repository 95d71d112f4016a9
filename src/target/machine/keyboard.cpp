/*
 * Key events feed two records that readers use independently: the held-key table with the port 60h
 * byte, and a queue of keystrokes filled at the back and taken from the front. A reader takes
 * whole keystrokes or single characters, and pendingScan_ carries the second half of a split
 * keystroke between calls.
 */
#include "target/machine/keyboard.h"

namespace target {

void Keyboard::Press(std::uint8_t makeCode, bool givesKeystroke, Keystroke keystroke) {
  port60_ = makeCode & 0x7F;
  down_[makeCode & 0x7F] = true;
  if (givesKeystroke && buffer_.size() < kKeystrokeBufferSize) buffer_.push_back(keystroke);
}

void Keyboard::Release(std::uint8_t makeCode) {
  port60_ = static_cast<std::uint8_t>((makeCode & 0x7F) | scan::kReleaseBit);
  down_[makeCode & 0x7F] = false;
}

void Keyboard::AddKeystroke(Keystroke keystroke) {
  if (buffer_.size() < kKeystrokeBufferSize) buffer_.push_back(keystroke);
}

void Keyboard::RequestBreak(std::uint8_t makeCode, Keystroke keystroke) {
  Press(makeCode, true, keystroke);
  break_ = true;
}

void Keyboard::ReleaseAll() {
  // Port 60h ends with the release code of the highest key held: with 1Dh and 2Ah down it reads
  // AAh.
  for (int code = 1; code < 128; ++code)
    if (down_[code]) Release(static_cast<std::uint8_t>(code));
}

std::uint8_t Keyboard::TakeCharacter() {
  if (pendingScan_) {
    pendingScan_ = false;
    return pendingScanCode_;
  }
  if (buffer_.empty()) return 0;
  const Keystroke k = buffer_.front();
  buffer_.pop_front();
  if (k.character == 0) {
    pendingScan_ = true;
    pendingScanCode_ = k.scanCode;
  }
  return k.character;
}

Keystroke Keyboard::TakeKeystroke() {
  if (buffer_.empty()) return {0, 0};
  const Keystroke k = buffer_.front();
  buffer_.pop_front();
  return k;
}

}  // namespace target
