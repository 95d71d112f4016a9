// The BIOS services every caller on the machine shares (the show's calls, the line input, the
// sound kit's menu): one copy each, so their cost and their break handling cannot drift apart.
#pragma once

#include <string_view>

namespace target {

class Machine;

// Ends the program the DOS way (^C, exit code 255) when a break request is pending.
void BiosCheckBreak(Machine& machine);

// Teletype output (INT 10h function 0Eh): one character after another, each paying its cost.
void BiosTeletype(Machine& machine, std::string_view text);

// The keyboard wait (INT 16h function 0): returns once a keystroke is waiting, having paid for
// the call; a break request, pending or arriving meanwhile, ends the program. The caller takes
// the keystroke in the form it needs.
void BiosWaitForKey(Machine& machine);

}  // namespace target
