/*
 * Copies what the console shows out of a machine and one of its frames into a view that can be
 * drawn later. Palette, frame number and video mode come from the frame, the rest from the machine
 * as it stands at the call.
 */
#include "target/runner/console/console_view.h"

#include <algorithm>

#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/services/kit/kit.h"

namespace target {
namespace {

double RefreshHz(VideoMode mode) {
  const RefreshTiming& t = mode == VideoMode::kGraphics320x200 ? kGraphicsRefresh : kTextRefresh;
  // The period is a fraction, so its inverse gives the rate: 100000000/7 ns comes to 70 Hz.
  return static_cast<double>(t.periodDenominator) * kNanosecondsPerSecond / static_cast<double>(t.periodNumerator);
}

}  // namespace

ConsoleView ReadConsoleView(const Machine& machine, const Frame& frame, bool withTimeline) {
  auto& m = const_cast<Machine&>(machine);  // only read: the accessors are the devices' own
  ConsoleView view;
  view.dac = frame.dac;
  view.dacWritten = frame.dacWritten;
  view.frame = frame.index;
  view.nowNs = m.nowNs();
  view.nextRetraceNs = m.NextRetraceNs();
  view.refreshHz = RefreshHz(frame.mode);
  const ShowProgress& progress = m.progress();
  view.retraceWaitsPerSecond = progress.RetraceWaitsInSecondBefore(m.nowNs());
  view.chapter = progress.current();
  // Counting the chapters so far numbers the current one from 1.
  view.chapterNumber = static_cast<int>(progress.chapters().size());
  view.steps = progress.stepsInChapter();
  // Left empty otherwise, for ConsoleControls::Decorate to fill with the chapters it has learnt.
  if (withTimeline) view.chapters = progress.chapters();
  view.timelineEndNs = m.nowNs();
  view.lastScanCode = m.keyboard().port60();
  view.music = m.kit().musicView();
  return view;
}

}  // namespace target
