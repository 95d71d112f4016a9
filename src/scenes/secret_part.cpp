#include "scenes/secret_part.h"

#include "display/display.h"

[[noreturn]] void SecretPart() { EndProgram(0); }
