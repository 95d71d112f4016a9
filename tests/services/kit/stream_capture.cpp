/*
 * Gathers the kit's output through a callback that appends to one growing buffer while emulated
 * time advances, then measures stretches of that buffer by side. The measuring functions share one
 * mapping from seconds to frame numbers and cut a range off at the end of what was captured.
 */
#include "services/kit/stream_capture.h"

#include <cmath>

namespace kit_testing {

// The callback holds this object's address, so the object must stay where it was built until the
// destructor detaches it. The count n is in frames, hence two samples for each.
StreamCapture::StreamCapture(target::Machine& machine) : machine_(machine) {
  machine_.kit().PullByEmulatedTime([this](const std::int16_t* s, std::size_t n) {
    samples.insert(samples.end(), s, s + 2 * n);
  });
}

StreamCapture::~StreamCapture() { machine_.kit().PullByEmulatedTime(nullptr); }

void StreamCapture::Play(double seconds) {
  machine_.Advance(testing_support::Seconds(seconds));
  machine_.kit().FlushPull();
}

std::size_t FrameAt(double seconds) { return static_cast<std::size_t>(seconds * target::kHostAudioRate); }

double Rms(const std::vector<std::int16_t>& stereo, int side, double from, double to) {
  const std::size_t a = FrameAt(from), b = std::min(FrameAt(to), stereo.size() / 2);
  // A range that is empty or starts past the capture gives 0 instead of dividing by zero.
  if (b <= a) return 0;
  double sum = 0;
  for (std::size_t i = a; i < b; ++i) {
    const double v = stereo[2 * i + static_cast<std::size_t>(side)];
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(b - a));
}

int ZeroCrossings(const std::vector<std::int16_t>& stereo, int side, double from, double to) {
  const std::size_t a = FrameAt(from), b = std::min(FrameAt(to), stereo.size() / 2);
  int count = 0, sign = 0;
  for (std::size_t i = a; i < b; ++i) {
    const int v = stereo[2 * i + static_cast<std::size_t>(side)];
    const int s = v > 0 ? 1 : v < 0 ? -1 : 0;
    // Zero samples keep the last sign: 5, 0, -3 counts one crossing and 5, 0, 4 none.
    if (s != 0 && sign != 0 && s != sign) ++count;
    if (s != 0) sign = s;
  }
  return count;
}

std::uint16_t StartModule(testing_support::TestMachine& t, const std::vector<std::uint8_t>& module,
                          std::uint16_t device, std::uint16_t rate, std::uint8_t level,
                          std::uint16_t skipVolumeSlides, std::uint16_t songEndMode) {
  t.dir().Write("DATA3", module);
  target::SoundKit& kit = t.machine().kit();
  kit.Volume(level, level, level, level);
  return kit.Start(device, rate, skipVolumeSlides, songEndMode, "DATA3");
}

}  // namespace kit_testing
