// The program's entry: the start-up dialog, the show, and the closing greeting.
#pragma once

// Runs the whole program; ends through EndProgram (exit code 0 after the greeting).
[[noreturn]] void ProgramEntry();
