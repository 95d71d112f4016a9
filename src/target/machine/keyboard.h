// The keyboard as the show sees it: the controller's port 60h (the last scan code sent, set 1)
// and the BIOS keystroke buffer of 15 (character, scan code) pairs.
#pragma once

#include <cstdint>
#include <deque>

namespace target {

// Set-1 make codes of the keys the machine knows by name.
namespace scan {
inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kTab = 0x0F;
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kLeftCtrl = 0x1D;
inline constexpr std::uint8_t kLeftShift = 0x2A;
inline constexpr std::uint8_t kSpace = 0x39;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr std::uint8_t kF11 = 0x57;
inline constexpr std::uint8_t kF12 = 0x58;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kKeypadMinus = 0x4A;
inline constexpr std::uint8_t kKeypadPlus = 0x4E;
inline constexpr std::uint8_t kBreak = 0x46;  // Scroll Lock / Break
inline constexpr std::uint8_t kReleaseBit = 0x80;
}  // namespace scan

struct Keystroke {
  std::uint8_t character;  // 0 for a key without one
  std::uint8_t scanCode;
};

inline constexpr std::size_t kKeystrokeBufferSize = 15;

class Keyboard {
 public:
  // A key goes down: port 60h shows its make code; when it gives a keystroke, the keystroke
  // joins the buffer (dropped when 15 already wait, as the BIOS does).
  void Press(std::uint8_t makeCode, bool givesKeystroke, Keystroke keystroke);
  void Release(std::uint8_t makeCode);
  // A keystroke that arrives apart from its key's press (the window's text input gives the
  // character after the key went down); dropped like any other when the buffer is full.
  void AddKeystroke(Keystroke keystroke);
  // Ctrl-Break or Ctrl-C: sets the break flag; the BIOS also stores an empty keystroke so that
  // a program waiting for a key wakes up.
  void RequestBreak(std::uint8_t makeCode, Keystroke keystroke);
  // Every key is up (the window lost focus).
  void ReleaseAll();

  std::uint8_t port60() const { return port60_; }
  bool keyWaiting() const { return pendingScan_ || !buffer_.empty(); }
  // The next character; for a keystroke without one, 0 now and the scan code on the next call.
  // Call only when keyWaiting().
  std::uint8_t TakeCharacter();
  // The next keystroke as the BIOS returns it (INT 16h function 0), for the kit's menu.
  Keystroke TakeKeystroke();

  bool breakRequested() const { return break_; }
  void ClearBreak() { break_ = false; }
  bool isDown(std::uint8_t makeCode) const { return down_[makeCode & 0x7F]; }
  std::size_t buffered() const { return buffer_.size(); }

 private:
  std::uint8_t port60_ = 0;
  std::deque<Keystroke> buffer_;
  std::uint8_t pendingScanCode_ = 0;
  bool pendingScan_ = false;
  bool break_ = false;
  bool down_[128] = {};
};

}  // namespace target
