// The secret part, reached with "WHIM" as the first parameter; it ends the program itself.
#pragma once

#include <cstdint>

// Grey levels 0..limit - 1 into one entry, 15 ms after each.
void GreyRampUp(std::uint8_t entry, std::uint8_t limit);
// Grey levels start down to 1, 15 ms after each: the entry ends at grey 1, not black.
void GreyRampDown(std::uint8_t entry, std::uint8_t start);
// One forward and one backward sweep of entries 16..48 through the second picture's palette:
// 2 x 33 x 33 writes, 1 ms after each.
void CyclePass();

[[noreturn]] void SecretPart();
