/*
 * Turns file opens, mode changes and retrace waits into chapters and a frame rate; Mark starts
 * each later chapter and snapshots the running totals, from which steps per chapter are
 * subtracted.
 */
#include "target/services/show_progress.h"

#include <algorithm>

namespace target {

ShowProgress::ShowProgress() { chapters_.push_back({0, 0, "power on"}); }

void ShowProgress::FileOpenedForReading(std::string_view name, std::string_view foldedName, Nanoseconds now,
                                        std::uint64_t retrace) {
  if (created_.count(std::string(foldedName)) == 0) Mark(std::string(name), now, retrace);
}

void ShowProgress::ModeSet(VideoMode mode, Nanoseconds now, std::uint64_t retrace) {
  Mark(mode == VideoMode::kGraphics320x200 ? "mode 13h" : "text mode", now, retrace);
}

int ShowProgress::RetraceWaitsInSecondBefore(Nanoseconds now) const {
  const std::uint64_t kept = std::min<std::uint64_t>(total_.retraceWaits, recentWaits_.size());
  int count = 0;
  for (std::uint64_t i = 1; i <= kept; ++i) {
    // Walks back from the newest wait: with 130 waits in the 128-slot ring, i = 1 reads slot 1.
    // Times run backwards, so the first one a full second old ends the count.
    const Nanoseconds when = recentWaits_[(total_.retraceWaits - i) % recentWaits_.size()];
    if (when > now || now - when >= kNanosecondsPerSecond) break;
    ++count;
  }
  return count;
}

void ShowProgress::Mark(std::string label, Nanoseconds now, std::uint64_t retrace) {
  // The power-on chapter is the device menu, however quickly it was answered.
  if (chapters_.size() > 1 && now - chapters_.back().startNs < kChapterMergeNs) return;
  chapters_.push_back({now, retrace, std::move(label)});
  atChapter_ = total_;
}

}  // namespace target
