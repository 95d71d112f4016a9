// The viewer's console on a live run: console keys posted from any thread (the window's main
// thread, the page) are carried out on the show's thread, where the run's pacer and restart
// belong; each frame handed out leaves its view behind for whoever draws the console.
//
// Seeking restarts from power-on with the input kept before the target and catches up at full
// speed, so the picture and the sound from there on are a straight run's with that input; a
// target ahead of the present runs on with no new input the same way. A frame step is a seek
// to the next retrace while paused. Slow motion scales emulated time and so the music with it:
// the music plays slowed with its pitch, never silent, and a speed change takes effect at the
// next block the sound device asks for, so nothing clicks or stalls.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "target/runner/console/console_controls.h"
#include "target/runner/console/console_view.h"
#include "target/runner/live_run.h"

namespace target {

class ConsoleSession : private ConsoleRun {
 public:
  explicit ConsoleSession(LiveRun& run) : run_(run) {}

  // Any thread.
  void Post(ConsoleAction action);
  // The show's thread, where the front end collects input: carries out what was posted.
  void ApplyPosted();
  // The show's thread, for each frame the run hands out (the machine at that moment).
  void OnFrame(const Machine& machine, const Frame& frame);

  // Any thread: the view of the frame last handed out with the viewer's state and the help.
  ConsoleView View(std::span<const HostKeyHelp> help) const;
  // Any thread: whether anything of the console is to be drawn.
  bool visible() const;
  // Any thread: counts every change of what the console shows (a frame, an action).
  std::uint64_t changes() const { return changes_.load(); }
  // Any thread: the emulated time of the frame last handed out.
  Nanoseconds shownNs() const;
  // Any thread (the audio thread): how fast the sound is to go, 0 paused (SlowedSound).
  double soundScale() const { return soundScale_.load(); }

 private:
  void SetPaused(bool paused) override {
    run_.pacer().SetPaused(paused);
    soundScale_.store(paused ? 0.0 : run_.pacer().speed());
  }
  void SetSpeed(double factor) override {
    run_.pacer().SetSpeed(factor);
    if (soundScale_.load() > 0) soundScale_.store(factor);
  }
  void Seek(Nanoseconds to) override {
    run_.RequestRestart(to);
    seekTo_ = to;
  }

  LiveRun& run_;
  mutable std::mutex mutex_;
  std::vector<ConsoleAction> posted_;
  ConsoleControls controls_;
  ConsoleView shown_;
  std::optional<Nanoseconds> seekTo_;
  std::atomic<double> soundScale_{1.0};
  std::atomic<std::uint64_t> changes_{0};  // the action being carried out seeks there
};

}  // namespace target
