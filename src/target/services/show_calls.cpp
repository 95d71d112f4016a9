// The show's interface (display.h) realised on the current machine: each call pays its bus or
// CPU cost in emulated time, does what the hardware or BIOS would do, and is traced.
#include <algorithm>
#include <cstdio>
#include <string>

#include "display/display.h"
#include "target/services/bios.h"
#include "target/services/line_input.h"
#include "target/machine/machine.h"

using target::CurrentMachine;
using target::Machine;

namespace {

std::string Num(unsigned v) { return std::to_string(v); }

void CheckBreak(Machine& m) { target::BiosCheckBreak(m); }
void ConsoleOut(Machine& m, std::string_view text) { target::BiosTeletype(m, text); }

}  // namespace

std::uint8_t SavedTextPalette[768];

void SetGraphicsMode() {
  Machine& m = CurrentMachine();
  m.TraceCall("SetGraphicsMode");
  m.SetMode(target::VideoMode::kGraphics320x200);
}

void SetTextMode() {
  Machine& m = CurrentMachine();
  m.TraceCall("SetTextMode");
  m.SetMode(target::VideoMode::kText80x25);
}

// The copy stays in the global SavedTextPalette until RestoreTextPalette loads it, so a save has
// to come first: unless something has filled the array, it holds zeros and a restore would turn
// every colour black.
void SaveTextPalette() {
  Machine& m = CurrentMachine();
  m.TraceCall("SaveTextPalette");
  m.Advance(target::kDacBlockPortAccesses * target::kPortAccessNs);
  std::copy(m.vga().dac().begin(), m.vga().dac().end(), SavedTextPalette);
}

void RestoreTextPalette() {
  Machine& m = CurrentMachine();
  m.TraceCall("RestoreTextPalette");
  m.Advance(target::kDacBlockPortAccesses * target::kPortAccessNs);
  target::DacTable dac;
  std::copy(SavedTextPalette, SavedTextPalette + 768, dac.begin());
  // DAC components are six bits wide, so the top two bits of each byte are dropped: 0xFF goes in
  // as 63.
  for (auto& v : dac) v &= 0x3F;
  m.vga().SetDacBlock(dac);
}

void SetColor(unsigned index, unsigned red, unsigned green, unsigned blue) {
  Machine& m = CurrentMachine();
  // Arguments are cut to a byte before the trace or the ports see them, so an index of 257 is both
  // traced and sent as 1.
  const auto i = static_cast<std::uint8_t>(index), r = static_cast<std::uint8_t>(red),
             g = static_cast<std::uint8_t>(green), b = static_cast<std::uint8_t>(blue);
  if (m.trace().enabled())
    m.TraceCall("SetColor " + Num(i) + " " + Num(r) + " " + Num(g) + " " + Num(b));
  // The index goes first, then red, green and blue: the DAC tells the components apart only by
  // their order after the index write.
  m.OutDacIndex(i);
  m.OutDacData(r);
  m.OutDacData(g);
  m.OutDacData(b);
}

// Inside a retrace this costs one port access; otherwise emulated time jumps straight to the start
// of the next retrace instead of looping over polls.
void WaitRetrace() {
  Machine& m = CurrentMachine();
  m.TraceCall("WaitRetrace");
  // Poll port 3DAh until bit 3 is set; a wait that starts inside a retrace returns at once.
  m.Advance(target::kPortAccessNs);
  if (!m.InRetrace()) m.AdvanceTo(m.NextRetraceNs());
  // Reported after the jump, so the index and time belong to the retrace that ended the wait. A
  // second wait with the same index adds no step.
  m.progress().RetraceWaited(m.retraceIndex(), m.nowNs());
}

std::uint8_t LastScanCode() {
  Machine& m = CurrentMachine();
  m.KeyboardIdle();
  const std::uint8_t code = m.InPort60();
  if (m.trace().enabled()) m.TraceCall("LastScanCode -> " + Num(code));
  return code;
}

bool KeyWaiting() {
  Machine& m = CurrentMachine();
  m.AdvanceCpu(target::kKeyboardBiosNs);
  const bool waiting = m.keyboard().keyWaiting();
  if (!waiting) m.KeyboardIdle();
  m.TraceCall(waiting ? "KeyWaiting -> 1" : "KeyWaiting -> 0");
  return waiting;
}

// Blocks in BiosWaitForKey before taking the character. The trace line carries the result, so it
// can only be made once the wait is over.
std::uint8_t TakeKey() {
  Machine& m = CurrentMachine();
  target::BiosWaitForKey(m);
  const std::uint8_t ch = m.keyboard().TakeCharacter();
  if (m.trace().enabled()) m.TraceCall("TakeKey -> " + Num(ch));
  return ch;
}

void WaitMilliseconds(std::uint16_t n) {
  Machine& m = CurrentMachine();
  if (m.trace().enabled()) m.TraceCall("WaitMilliseconds " + Num(n));
  // One call counts as one step, however long the wait, even for n = 0.
  m.progress().MillisecondsWaited();
  // Widened before multiplying: 65535 ms is 65,535,000,000 ns, far beyond 32 bits.
  m.Advance(static_cast<target::Nanoseconds>(n) * target::kNanosecondsPerMillisecond);
}

std::uint16_t RandomBelow(std::uint16_t n) {
  Machine& m = CurrentMachine();
  const std::uint16_t value = m.Random(n);
  if (m.trace().enabled()) m.TraceCall("RandomBelow " + Num(n) + " -> " + Num(value));
  return value;
}

void SeedRandomFromClock() {
  Machine& m = CurrentMachine();
  m.TraceCall("SeedRandomFromClock");
  m.SeedRandom();
}

void ClearConsole() {
  Machine& m = CurrentMachine();
  m.TraceCall("ClearConsole");
  m.AdvanceCpu(target::kConsoleCharNs);
  // Pending mirror output is flushed before the console is cleared, while the text it belongs to
  // is still there.
  m.console().FlushMirrorIfPending();
  m.console().Clear();
}

void SetTextColor(std::uint8_t colour) {
  Machine& m = CurrentMachine();
  if (m.trace().enabled()) m.TraceCall("SetTextColor " + Num(colour));
  m.console().SetForeground(colour);
}

void ConsoleWrite(std::string_view text) {
  Machine& m = CurrentMachine();
  if (m.trace().enabled()) m.TraceCall("ConsoleWrite " + target::TraceQuote(text));
  CheckBreak(m);
  ConsoleOut(m, text);
}

void ConsoleWriteLine(std::string_view text) {
  Machine& m = CurrentMachine();
  if (m.trace().enabled()) m.TraceCall("ConsoleWriteLine " + target::TraceQuote(text));
  // One break check and one trace line cover the whole call, although the text and its line end go
  // out as two teletype writes.
  CheckBreak(m);
  ConsoleOut(m, text);
  ConsoleOut(m, "\r\n");
}

std::int32_t ConsoleReadNumber() {
  Machine& m = CurrentMachine();
  const std::optional<std::int32_t> number = target::ReadNumberFromConsole(m);
  if (!number) {
    m.TraceCall("ConsoleReadNumber -> 0");  // a failed conversion gives 0, then the error
    // This throws, so the dereferences of number below are reached only when it holds a value.
    FatalErrorReport(106, 0x0000'0000);
  }
  if (m.trace().enabled()) m.TraceCall("ConsoleReadNumber -> " + std::to_string(*number));
  return *number;
}

// Returns a view of the configured string, not a copy, so it must not outlive that string. Without
// parameters the view is empty.
std::string_view FirstParameter() {
  const auto& parameters = CurrentMachine().config().parameters;
  return parameters.empty() ? std::string_view{} : std::string_view{parameters.front()};
}

// A null procedure is passed on like any other and is traced as "none".
void SetExitProcedure(void (*procedure)()) {
  Machine& m = CurrentMachine();
  m.TraceCall(procedure != nullptr ? "SetExitProcedure" : "SetExitProcedure none");
  m.SetExitProcedure(procedure);
}

// Never returns: it leaves by throwing ProgramExit. The exit procedure runs first, so whatever it
// traces or prints comes before the EndProgram line and the final console flush.
void EndProgram(std::uint8_t exitCode) {
  Machine& m = CurrentMachine();
  m.RunExitProcedure();
  m.TraceCall("EndProgram " + Num(exitCode));
  m.console().FlushMirrorIfPending();
  throw target::ProgramExit{exitCode};
}

// Also ends by throwing, after the exit procedure has run. The message goes to both the emulated
// console and the host.
void FatalErrorReport(std::uint16_t errorNumber, std::uint32_t location) {
  Machine& m = CurrentMachine();
  m.RunExitProcedure();
  char line[64];
  // The number is kept to three digits and the location is split into two 16-bit halves: 106 with
  // 0x12345678 gives "Runtime error 106 at 1234:5678.", 31 characters, well within the buffer.
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.", errorNumber % 1000u,
                static_cast<unsigned>(location >> 16), static_cast<unsigned>(location & 0xFFFF));
  m.TraceCall("FatalErrorReport " + Num(errorNumber));
  m.console().FlushMirrorIfPending();
  ConsoleOut(m, line);
  ConsoleOut(m, "\r\n");
  m.host().OnErrorLine(line);
  // The show's report names no file; the person at the terminal also learns which one, where
  // and why.
  if (const std::string note = m.files().FailureNote(errorNumber); !note.empty()) m.host().OnErrorLine(note);
  // The exit code keeps only the low byte: 106 stays 106, 300 becomes 44.
  throw target::ProgramExit{errorNumber & 0xFF};
}

void TraceCall(std::string_view nameAndArguments) {
  Machine& m = CurrentMachine();
  if (m.trace().enabled()) m.TraceCall(std::string(nameAndArguments));
}

// ---- Files ------------------------------------------------------------------------------

namespace {
// A fixed charge per operation plus one per byte moved; calls that transfer no data pass 0. Open,
// create and delete pay before trying, so a failure costs as much as a success.
void FileCost(Machine& m, std::size_t bytes) {
  m.Advance(target::kFileOperationNs + static_cast<target::Nanoseconds>(bytes) * target::kFileByteNs);
}
}  // namespace

std::uint16_t DosOpenRead(std::string_view name, DosHandle& handle) {
  Machine& m = CurrentMachine();
  FileCost(m, 0);
  return m.files().OpenRead(name, handle);
}

std::uint16_t DosCreate(std::string_view name, DosHandle& handle) {
  Machine& m = CurrentMachine();
  FileCost(m, 0);
  return m.files().Create(name, handle);
}

std::uint16_t DosRead(DosHandle handle, std::uint8_t* buffer, std::uint16_t count,
                      std::uint16_t& bytesRead) {
  Machine& m = CurrentMachine();
  const std::uint16_t result = m.files().Read(handle, buffer, count, bytesRead);
  // Charged after the read, because only then is the number of bytes known: a short read near the
  // end of a file pays for what arrived, not for count.
  FileCost(m, bytesRead);
  return result;
}

std::uint16_t DosWrite(DosHandle handle, const std::uint8_t* buffer, std::uint16_t count) {
  Machine& m = CurrentMachine();
  // Unlike a read, a write pays for the full requested count up front, whatever the result.
  FileCost(m, count);
  return m.files().Write(handle, buffer, count);
}

std::uint16_t DosFileSize(DosHandle handle, std::uint32_t& size) {
  Machine& m = CurrentMachine();
  FileCost(m, 0);
  return m.files().FileSize(handle, size);
}

std::uint16_t DosClose(DosHandle handle) {
  Machine& m = CurrentMachine();
  FileCost(m, 0);
  return m.files().Close(handle);
}

std::uint16_t DosDelete(std::string_view name) {
  Machine& m = CurrentMachine();
  FileCost(m, 0);
  return m.files().Delete(name);
}
