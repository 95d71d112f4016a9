// The show's one interface to the machine: screen, palette, keyboard, clock, console, files and
// the program's end. Every scene reaches the hardware through these calls and nothing else.
#pragma once

#include <cstdint>
#include <string_view>

// ---- Screen and palette -------------------------------------------------------------------

// 65536 bytes of graphics memory, one palette index per pixel. Offsets 0..63999 are the visible
// 320x200 screen (offset = 320 * row + column); 64000..65535 hold what is written but are never
// shown. Index with a std::uint16_t so computed offsets wrap modulo 65536 as on the machine.
// Loads and stores are plain memory accesses and cost no emulated time.
extern std::uint8_t FrameBuffer[65536];

void SetGraphicsMode();     // 320x200x256; all 65536 bytes 0; the mode's default palette
void SetTextMode();         // 80x25 colour text; cleared; cursor top left; text palette
// The text palette saved before graphics mode: 256 x red, green, blue.
extern std::uint8_t SavedTextPalette[768];
void SaveTextPalette();     // DAC 0..255 -> SavedTextPalette
void RestoreTextPalette();  // SavedTextPalette -> DAC 0..255
// Index, then red, green, blue through the DAC ports; the low 8 bits of each argument are
// written and the DAC keeps the low six bits of each component.
void SetColor(unsigned index, unsigned red, unsigned green, unsigned blue);
void WaitRetrace();         // returns once the display is in vertical retrace

// ---- Keyboard -----------------------------------------------------------------------------

std::uint8_t LastScanCode();  // the keyboard controller's port 60h: last make/break code
bool KeyWaiting();            // a keystroke (or the second half of an extended one) waits
std::uint8_t TakeKey();       // next character; 0 then the scan code for extended keys; waits

// ---- Clock and chance ---------------------------------------------------------------------

void WaitMilliseconds(std::uint16_t n);
std::uint16_t RandomBelow(std::uint16_t n);  // 0..n-1; 0 when n is 0
void SeedRandomFromClock();

// ---- Text console -------------------------------------------------------------------------

void ClearConsole();
void SetTextColor(std::uint8_t colour);  // foreground 0..15; background kept
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
std::int32_t ConsoleReadNumber();  // ends the program with error 106 on a bad number

// ---- Program ------------------------------------------------------------------------------

// The first command-line parameter as the show received it; empty when there is none.
std::string_view FirstParameter();
// Ends the program with this exit code (the show's Halt).
[[noreturn]] void EndProgram(std::uint8_t exitCode);
// "Runtime error NNN at SSSS:OOOO." on the console, then ends with NNN as the exit code.
// The location is a 32-bit code of the failing call site, shown as two hex groups.
[[noreturn]] void FatalErrorReport(std::uint16_t errorNumber, std::uint32_t location);
// Installs the procedure that runs just before the program ends through EndProgram,
// FatalErrorReport or a noticed break request (nullptr: none). It runs at most once; a scene
// that owns something the end must release (the music) installs it and takes it out again.
void SetExitProcedure(void (*procedure)());
// Adds one line to the machine's call trace for a show-level operation (for example
// `UnpackFile "DATA1" "Picture.Dat"`). Costs no emulated time; does nothing when not tracing.
void TraceCall(std::string_view nameAndArguments);

// ---- Files (DOS semantics, current directory) ------------------------------------------------
// Names are CP437 bytes matched without regard to ASCII case. Every call returns a DOS error
// number: 0 success, 2 file not found, 4 too many open files, 5 access denied, 6 invalid
// handle, 101 disk full (a write that could not write every byte).

using DosHandle = std::uint16_t;
inline constexpr std::uint16_t kDosOk = 0;
inline constexpr std::uint16_t kDosFileNotFound = 2;
inline constexpr std::uint16_t kDosAccessDenied = 5;
inline constexpr std::uint16_t kDosInvalidHandle = 6;
inline constexpr std::uint16_t kDosReadPastEnd = 100;
inline constexpr std::uint16_t kDosDiskFull = 101;

std::uint16_t DosOpenRead(std::string_view name, DosHandle& handle);
std::uint16_t DosCreate(std::string_view name, DosHandle& handle);  // create or empty
std::uint16_t DosRead(DosHandle handle, std::uint8_t* buffer, std::uint16_t count,
                      std::uint16_t& bytesRead);
std::uint16_t DosWrite(DosHandle handle, const std::uint8_t* buffer, std::uint16_t count);
std::uint16_t DosFileSize(DosHandle handle, std::uint32_t& size);
std::uint16_t DosClose(DosHandle handle);
std::uint16_t DosDelete(std::string_view name);
