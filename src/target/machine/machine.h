// The virtual PC: one emulated clock and the devices on its bus. The show's calls (display.h,
// music.h) reach the machine that is current; front ends implement Host to feed it input,
// pace it and take its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "target/services/console.h"
#include "target/machine/costs.h"
#include "target/services/dos_files.h"
#include "target/services/show_progress.h"
#include "target/machine/keyboard.h"
#include "target/machine/machine_config.h"
#include "target/machine/retrace.h"
#include "target/services/trace.h"
#include "target/machine/vga.h"

namespace target {

class Machine;
class SoundKit;

// Thrown to end the program with an exit code; the front end catches it.
struct ProgramExit {
  int code;
};

class Host {
 public:
  static constexpr Nanoseconds kEveryAdvance = 0;

  virtual ~Host() = default;
  // A retrace begins: the display takes its frame now (machine.retraceIndex(), nowNs()).
  virtual void OnRetrace(Machine&) {}
  // The show has ended, however it ended: the display scans out once more what the show left
  // (its last lines are often written after the last retrace). Emulated time stands and no
  // retrace is counted, so every frame before it stays as it was.
  virtual void OnLastFrame(Machine&) {}
  // Emulated time moved: deliver due input, pace to the wall clock, honour a quit. Called
  // only once emulated time has reached timeAdvancedDue().
  virtual void OnTimeAdvanced(Machine&) {}
  // The earliest emulated time at which OnTimeAdvanced has anything to do. The machine reads
  // it through this reference on every advance, so a host whose only business there is timed
  // input keeps the show's tightest loops free of the call. 0 (the default): every advance.
  virtual const Nanoseconds& timeAdvancedDue() const { return kEveryAdvance; }
  // The show blocks until a keystroke arrives: move time on until input comes, or end the
  // program (ProgramExit) when none ever will.
  virtual void WaitForInput(Machine& machine);
  // The show polled the keyboard and found nothing to read. Called only once emulated time
  // has reached keyboardIdleDue() (read through the reference, as timeAdvancedDue()).
  virtual void OnKeyboardIdle(Machine&) {}
  virtual const Nanoseconds& keyboardIdleDue() const { return kEveryAdvance; }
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
  // Where the show is, for a viewer's console; the show never reads it.
  ShowProgress& progress() { return progress_; }
  const ShowProgress& progress() const { return progress_; }

  // ---- Emulated time ----
  Nanoseconds nowNs() const { return now_; }
  std::int64_t nowMicroseconds() const { return now_ / kNanosecondsPerMicrosecond; }
  // Bus or wait time. Most advances are single port accesses or BIOS calls that end before
  // anything is due (a retrace, an audio pull, timed input): those only move the clock.
  void Advance(Nanoseconds cost) {
    const Nanoseconds end = now_ + cost;
    if (cost > 0 && end < nextRetraceNs_ && end < *kitDue_ && end < hostDue_)
      now_ = end;
    else
      AdvanceWithEvents(cost);
  }
  void AdvanceCpu(Nanoseconds cost) {    // CPU time, divided by --cpu-speed
    if (plainCpuSpeed_)
      Advance(cost);
    else
      AdvanceScaledCpu(cost);
  }
  void AdvanceTo(Nanoseconds when) {
    if (when > now_) Advance(when - now_);
  }
  // The show polled the keyboard and found nothing: the host may pace, or end a run whose
  // input is used up.
  void KeyboardIdle() {
    if (now_ >= hostIdleDue_) host_.OnKeyboardIdle(*this);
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

  // Front ends call this once the show has returned or thrown: Host::OnLastFrame.
  void ScanOutLastFrame() { host_.OnLastFrame(*this); }

  // The break flag noticed: the show's exit procedure, "^C", a line break, exit code 255.
  [[noreturn]] void EndWithBreak();
  // The show's exit procedure (display.h SetExitProcedure): taken out before it runs, so it
  // runs at most once even when it ends the program itself.
  void SetExitProcedure(void (*procedure)()) { exitProcedure_ = procedure; }
  void RunExitProcedure();
  // Builds the line only when tracing: the show calls some of these millions of times.
  void TraceCall(std::string_view call) {
    if (trace_.enabled()) RecordCall(call);
  }

 private:
  void AdvanceScaledCpu(Nanoseconds cost);
  void RecordCall(std::string_view call);  // kept out of line: the untraced path stays short
  void AdvanceWithEvents(Nanoseconds cost);

  MachineConfig config_;
  bool plainCpuSpeed_;  // --cpu-speed 1: CPU costs as they are
  Host& host_;
  const Nanoseconds& hostDue_;      // host_.timeAdvancedDue()
  const Nanoseconds& hostIdleDue_;  // host_.keyboardIdleDue()
  Vga vga_;
  Keyboard keyboard_;
  Console console_;
  DosFiles files_;
  Trace trace_;
  ShowProgress progress_;
  std::unique_ptr<SoundKit> kit_;
  const Nanoseconds* kitDue_;  // kit_->nextPullDue()
  Nanoseconds now_ = 0;
  double cpuCarry_ = 0;
  Retrace retrace_;
  Nanoseconds nextRetraceNs_ = retrace_.NextStart(0);  // the first retrace start after now_
  std::uint64_t retraceIndex_ = 0;
  std::uint32_t randomSeed_ = 0;
  void (*exitProcedure_)() = nullptr;
};

// The machine the show's calls reach. Front ends and tests install one for a run.
namespace detail {
inline Machine* g_currentMachine = nullptr;
}
inline Machine& CurrentMachine() { return *detail::g_currentMachine; }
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
