// The secret part, reached with "WHIM" as the first parameter; it ends the program itself.
#pragma once

[[noreturn]] void SecretPart();
