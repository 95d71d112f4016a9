/*
 * Drives the devices from one emulated clock. A port access or mode set charges its time first, so
 * retraces and host input that fall due on the way happen before the device is read or changed. A
 * long advance is cut at the retrace starts it crosses, where the kit catches up before the host
 * takes its frame. The show finds its machine through a global pointer that an installation object
 * sets and later restores.
 */
#include "target/machine/machine.h"

#include <cmath>

#include "target/services/kit/kit.h"

namespace target {
void Host::WaitForInput(Machine& machine) { machine.Advance(kNanosecondsPerMillisecond); }

// Members are built in declaration order: the kit's constructor receives this machine before the
// clock and retrace members are initialised, so it must not read the time. kitDue_ must stay
// declared after kit_.
Machine::Machine(MachineConfig config, Host& host)
    : config_(std::move(config)),
      plainCpuSpeed_(config_.cpuSpeed == 1.0),
      host_(host),
      hostDue_(host.timeAdvancedDue()),
      hostIdleDue_(host.keyboardIdleDue()),
      console_(vga_),
      files_(config_.directory, config_.dataSet),
      kit_(std::make_unique<SoundKit>(*this)),
      kitDue_(&kit_->nextPullDue()) {
  console_.mirror = [this](std::string_view line) { host_.OnConsoleLine(line); };
  files_.watcher = [this](DosFiles::Use use, std::string_view name, std::string_view folded) {
    if (use == DosFiles::Use::kCreated)
      progress_.FileCreated(folded);
    else
      progress_.FileOpenedForReading(name, folded, now_, retraceIndex_);
  };
}

Machine::~Machine() = default;

void Machine::AdvanceWithEvents(Nanoseconds cost) {
  if (cost <= 0) return;
  const Nanoseconds end = now_ + cost;
  // The next retrace start is kept between calls: most advances are single port accesses that
  // end long before it, and working it out costs several 64-bit divisions.
  while (nextRetraceNs_ <= end) {
    now_ = nextRetraceNs_;
    nextRetraceNs_ = retrace_.NextStart(now_);  // before the host looks at it
    ++retraceIndex_;
    // The write mask turns over before the host is called, so the frame taken in OnRetrace carries
    // the DAC writes of the period just ended.
    vga_.StartFrameOfDacWrites();
    kit_->AdvanceTo(now_);
    host_.OnRetrace(*this);
  }
  now_ = end;
  kit_->AdvanceTo(now_);
  if (now_ >= hostDue_) host_.OnTimeAdvanced(*this);
}

void Machine::AdvanceScaledCpu(Nanoseconds cost) {
  // Keep the fractions so a faster CPU is faster on average, not rounded away.
  const double exact = static_cast<double>(cost) / config_.cpuSpeed + cpuCarry_;
  // At speed 2 a cost of 5 ns gives 2.5: the clock moves 2 and 0.5 is carried, so the next 5 ns
  // moves it 3.
  const auto whole = static_cast<Nanoseconds>(std::floor(exact));
  cpuCarry_ = exact - static_cast<double>(whole);
  Advance(whole);
}

void Machine::SetMode(VideoMode mode) {
  AdvanceCpu(kModeSetNs);
  vga_.SetMode(mode);
  retrace_.ChangeTiming(mode == VideoMode::kGraphics320x200 ? kGraphicsRefresh : kTextRefresh, now_);
  // The cached start belongs to the old timing; left alone, Advance would stop at the wrong
  // moment.
  nextRetraceNs_ = retrace_.NextStart(now_);
  console_.Home();
  progress_.ModeSet(mode, now_, retraceIndex_);
}

void Machine::OutDacIndex(std::uint8_t index) {
  Advance(kPortAccessNs);
  vga_.WriteDacIndex(index);
}

void Machine::OutDacData(std::uint8_t value) {
  Advance(kPortAccessNs);
  vga_.WriteDacData(value);
}

std::uint8_t Machine::InPort60() {
  Advance(kPortAccessNs);
  return keyboard_.port60();
}

std::uint32_t Machine::TimeOfDayHundredths() const {
  const std::int64_t hundredths = config_.timeOfDaySeconds * 100LL + now_ / (10 * kNanosecondsPerMillisecond);
  return static_cast<std::uint32_t>(hundredths % (24LL * 3600 * 100));
}

void Machine::SeedRandom() {
  // As DOS reports the time: hours, minutes, seconds, hundredths packed into 32 bits.
  AdvanceCpu(kKeyboardBiosNs);
  const std::uint32_t t = TimeOfDayHundredths();
  // At 18:00:01.50 t is 6480150, which splits into 18, 0, 1 and 50 and packs to 12000132h.
  const std::uint32_t hours = t / 360000, minutes = t / 6000 % 60, seconds = t / 100 % 60,
                      hundredths = t % 100;
  randomSeed_ = (hours << 24) | (minutes << 16) | (seconds << 8) | hundredths;
}

std::uint16_t Machine::Random(std::uint16_t below) {
  AdvanceCpu(kRandomStepNs);
  randomSeed_ = randomSeed_ * 134775813u + 1u;  // a 32-bit linear congruential step
  // Taking the high half of the product scales the seed to 0..below-1: seed 80000000h with below
  // 10 gives 5. A below of 0 gives 0.
  return static_cast<std::uint16_t>((static_cast<std::uint64_t>(randomSeed_) * below) >> 32);
}

void Machine::RecordCall(std::string_view call) { trace_.Record(nowMicroseconds(), std::string(call)); }

void Machine::RunExitProcedure() {
  void (*procedure)() = exitProcedure_;
  exitProcedure_ = nullptr;
  if (procedure == nullptr) return;
  TraceCall("ExitProcedure");
  procedure();
}

void Machine::EndWithBreak() {
  // If the procedure throws ProgramExit itself, its code stands and nothing below runs.
  RunExitProcedure();
  keyboard_.ClearBreak();
  console_.Write("^C\r\n");
  throw ProgramExit{255};
}

// Keeping the previous pointer lets installations nest, provided they are destroyed in reverse
// order.
MachineInstallation::MachineInstallation(Machine& machine) : previous_(detail::g_currentMachine) {
  detail::g_currentMachine = &machine;
}

MachineInstallation::~MachineInstallation() { detail::g_currentMachine = previous_; }

}  // namespace target
