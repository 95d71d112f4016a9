// The virtual PC: one emulated clock and the devices on its bus. The show's calls (display.h,
// music.h) reach the machine that is current; front ends implement Host to feed it input,
// pace it and take its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "target/console.h"
#include "target/costs.h"
#include "target/dos_files.h"
#include "target/keyboard.h"
#include "target/machine_config.h"
#include "target/retrace.h"
#include "target/trace.h"
#include "target/vga.h"

namespace target {

class Machine;
class SoundKit;

// Thrown to end the program with an exit code; the front end catches it.
struct ProgramExit {
  int code;
};

class Host {
 public:
  virtual ~Host() = default;
  // A retrace begins: the display takes its frame now (machine.retraceIndex(), nowNs()).
  virtual void OnRetrace(Machine&) {}
  // Emulated time moved: deliver due input, pace to the wall clock, honour a quit.
  virtual void OnTimeAdvanced(Machine&) {}
  // The show blocks until a keystroke arrives: move time on until input comes, or end the
  // program (ProgramExit) when none ever will.
  virtual void WaitForInput(Machine& machine);
  // The show polled the keyboard and found nothing to read.
  virtual void OnKeyboardIdle(Machine&) {}
  // A console line finished (headless mirrors it to stdout); an error line (stderr).
  virtual void OnConsoleLine(std::string_view) {}
  virtual void OnErrorLine(std::string_view) {}
};

class Machine {
 public:
  Machine(MachineConfig config, Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Host& host() { return host_; }
  Vga& vga() { return vga_; }
  Keyboard& keyboard() { return keyboard_; }
  Console& console() { return console_; }
  DosFiles& files() { return files_; }
  Trace& trace() { return trace_; }
  SoundKit& kit() { return *kit_; }

  // ---- Emulated time ----
  Nanoseconds nowNs() const { return now_; }
  std::int64_t nowMicroseconds() const { return now_ / kNanosecondsPerMicrosecond; }
  void Advance(Nanoseconds cost);        // bus or wait time
  void AdvanceCpu(Nanoseconds cost);     // CPU time, divided by --cpu-speed
  void AdvanceTo(Nanoseconds when) {
    if (when > now_) Advance(when - now_);
  }
  bool InRetrace() const { return retrace_.InRetrace(now_); }
  Nanoseconds NextRetraceNs() const { return nextRetraceNs_; }
  std::uint64_t retraceIndex() const { return retraceIndex_; }  // retraces since power-on

  // ---- Devices the show reaches through its calls ----
  void SetMode(VideoMode mode);
  void OutDacIndex(std::uint8_t index);
  void OutDacData(std::uint8_t value);
  std::uint8_t InPort60();
  std::uint16_t Random(std::uint16_t below);
  void SeedRandom();
  std::uint32_t TimeOfDayHundredths() const;

  // The break flag noticed: the show's exit procedure, "^C", a line break, exit code 255.
  [[noreturn]] void EndWithBreak();
  // The show's exit procedure (display.h SetExitProcedure): taken out before it runs, so it
  // runs at most once even when it ends the program itself.
  void SetExitProcedure(void (*procedure)()) { exitProcedure_ = procedure; }
  void RunExitProcedure();
  // Builds the line only when tracing: the show calls some of these millions of times.
  void TraceCall(std::string_view call) {
    if (trace_.enabled()) trace_.Record(nowMicroseconds(), std::string(call));
  }

 private:
  MachineConfig config_;
  Host& host_;
  Vga vga_;
  Keyboard keyboard_;
  Console console_;
  DosFiles files_;
  Trace trace_;
  std::unique_ptr<SoundKit> kit_;
  Nanoseconds now_ = 0;
  double cpuCarry_ = 0;
  Retrace retrace_;
  Nanoseconds nextRetraceNs_ = retrace_.NextStart(0);  // the first retrace start after now_
  std::uint64_t retraceIndex_ = 0;
  std::uint32_t randomSeed_ = 0;
  void (*exitProcedure_)() = nullptr;
};

// The machine the show's calls reach. Front ends and tests install one for a run.
Machine& CurrentMachine();
class MachineInstallation {
 public:
  explicit MachineInstallation(Machine& machine);
  ~MachineInstallation();
  MachineInstallation(const MachineInstallation&) = delete;
  MachineInstallation& operator=(const MachineInstallation&) = delete;

 private:
  Machine* previous_;
};

}  // namespace target
