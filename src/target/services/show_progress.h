// Where the show is, worked out from the calls it already makes into the machine, for a viewer's
// console: chapters (the show reads a file of its data set, or changes the video mode) and the
// steps it has taken since the chapter began (retrace periods it waited for, millisecond waits).
// The show never reads any of it, so none of it moves the trace or emulated time.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "target/machine/costs.h"
#include "target/machine/vga.h"

namespace target {

struct Chapter {
  Nanoseconds startNs = 0;
  std::uint64_t startRetrace = 0;
  std::string label;  // the first data file read in it, "mode 13h", "text mode" or "power on"
};

struct StepCounts {
  std::uint64_t retraceWaits = 0;  // retrace periods in which the show waited for the retrace
  std::uint64_t millisecondWaits = 0;
};

class ShowProgress {
 public:
  // Events closer than this to the chapter's start belong to it: a scene reads its picture and
  // its palette one after the other, and the opening switches to graphics right after reading.
  static constexpr Nanoseconds kChapterMergeNs = kNanosecondsPerSecond;

  ShowProgress();

  // ---- What the machine tells it ----
  void FileCreated(std::string_view foldedName) { created_.insert(std::string(foldedName)); }
  // Only a file the run did not write itself is a data file: the temporary files come and go.
  void FileOpenedForReading(std::string_view name, std::string_view foldedName, Nanoseconds now,
                            std::uint64_t retrace);
  void ModeSet(VideoMode mode, Nanoseconds now, std::uint64_t retrace);
  void RetraceWaited(std::uint64_t retrace, Nanoseconds now) {
    if (retrace == lastWaitedRetrace_) return;  // a second wait inside one retrace is no new step
    lastWaitedRetrace_ = retrace;
    recentWaits_[total_.retraceWaits % recentWaits_.size()] = now;
    ++total_.retraceWaits;
  }
  void MillisecondsWaited() { ++total_.millisecondWaits; }

  // ---- What a console shows ----
  const std::vector<Chapter>& chapters() const { return chapters_; }
  const Chapter& current() const { return chapters_.back(); }
  // Steps since the current chapter began.
  StepCounts stepsInChapter() const {
    return {total_.retraceWaits - atChapter_.retraceWaits, total_.millisecondWaits - atChapter_.millisecondWaits};
  }
  const StepCounts& totals() const { return total_; }
  // The show's own frame rate: the retrace periods it waited for in the emulated second
  // before `now`.
  int RetraceWaitsInSecondBefore(Nanoseconds now) const;

 private:
  void Mark(std::string label, Nanoseconds now, std::uint64_t retrace);

  std::vector<Chapter> chapters_;
  std::set<std::string> created_;
  StepCounts total_, atChapter_;
  std::uint64_t lastWaitedRetrace_ = ~std::uint64_t{0};
  std::array<Nanoseconds, 128> recentWaits_{};  // a ring: more than a second of 70 Hz waits
};

}  // namespace target
