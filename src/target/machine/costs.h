// What each call of the show costs in emulated time, modelled on a 486 with an ISA VGA card.
// All figures in nanoseconds of emulated time.
#pragma once

#include <cstdint>

namespace target {

using Nanoseconds = std::int64_t;

inline constexpr Nanoseconds kNanosecondsPerMicrosecond = 1'000;
inline constexpr Nanoseconds kNanosecondsPerMillisecond = 1'000'000;
inline constexpr Nanoseconds kNanosecondsPerSecond = 1'000'000'000;

// Bus costs: not affected by --cpu-speed.
inline constexpr Nanoseconds kPortAccessNs = 1'000;       // one IN or OUT on the ISA bus
inline constexpr Nanoseconds kFileOperationNs = 100'000;  // one DOS file call
inline constexpr Nanoseconds kFileByteNs = 100;           // per byte read or written
// INT 10h/10h block read or write of the 256 DAC entries: the BIOS writes the index port once
// and then moves 768 components through the data port, each an ISA access.
inline constexpr int kDacBlockPortAccesses = 1 + 256 * 3;

// CPU costs: divided by --cpu-speed.
inline constexpr Nanoseconds kRandomStepNs = 20'000;    // one step of the 32-bit generator
inline constexpr Nanoseconds kKeyboardBiosNs = 5'000;   // INT 16h status or read with a key waiting
inline constexpr Nanoseconds kConsoleCharNs = 20'000;   // BIOS teletype, per character
inline constexpr Nanoseconds kModeSetNs = 10'000'000;   // INT 10h mode set (clears video memory)

// Display timing. Mode 13h: 449 lines at 31.469 kHz (70.086 Hz). Mode 3: 900 x 449 dots at
// 28.322 MHz (70.087 Hz). The retrace bit of port 3DAh is set for the first two lines.
struct RefreshTiming {
  // One refresh lasts periodNumerator / periodDenominator nanoseconds.
  std::int64_t periodNumerator;
  std::int64_t periodDenominator;
};
inline constexpr RefreshTiming kGraphicsRefresh{449LL * 1'000'000'000LL, 31'469};
inline constexpr RefreshTiming kTextRefresh{900LL * 449LL * 1'000'000LL, 28'322};
inline constexpr Nanoseconds kRetraceSignalNs = 2LL * 1'000'000'000LL / 31'469;  // two lines

}  // namespace target
