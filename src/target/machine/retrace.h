// The display's refresh timing: when each vertical retrace starts and how long its signal
// lasts. A mode change starts a new timing from the retrace in progress.
#pragma once

#include "target/machine/costs.h"

namespace target {

class Retrace {
 public:
  explicit Retrace(RefreshTiming timing = kTextRefresh) : timing_(timing) {}

  // The start of refresh k counted from the base (k = 0 is the base itself). The products
  // are taken in 128 bits: in 64 they overflow after some 80 hours of one mode, and the main
  // scene runs as long as nobody presses ESC.
  Nanoseconds Start(std::int64_t k) const {
    return base_ + static_cast<Nanoseconds>(static_cast<__int128>(k) * timing_.periodNumerator /
                                            timing_.periodDenominator);
  }
  // The number of the refresh in progress at time t.
  std::int64_t RefreshAt(Nanoseconds t) const {
    auto k = static_cast<std::int64_t>(static_cast<__int128>(t - base_) * timing_.periodDenominator /
                                       timing_.periodNumerator);
    while (Start(k + 1) <= t) ++k;
    while (k > 0 && Start(k) > t) --k;
    return k;
  }
  bool InRetrace(Nanoseconds t) const { return t - Start(RefreshAt(t)) < kRetraceSignalNs; }
  // The first retrace start strictly after t.
  Nanoseconds NextStart(Nanoseconds t) const { return Start(RefreshAt(t) + 1); }

  void ChangeTiming(RefreshTiming timing, Nanoseconds now) {
    base_ = Start(RefreshAt(now));
    timing_ = timing;
  }

 private:
  RefreshTiming timing_;
  Nanoseconds base_ = 0;
};

}  // namespace target
