// The kit's playback calls. Until the replayer lands these keep their arguments and play
// nothing.
#include "target/kit/kit.h"

#include "target/machine.h"

namespace target {

SoundKit::SoundKit(Machine& machine) : machine_(machine) {}
SoundKit::~SoundKit() = default;

void SoundKit::Volume(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4) {
  volumes_[0] = c1;
  volumes_[1] = c2;
  volumes_[2] = c3;
  volumes_[3] = c4;
  volumeSet_ = true;
}

std::uint16_t SoundKit::Start(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                              std::string_view) {
  if (playing_) return 2;
  playing_ = true;
  return 0;
}

void SoundKit::Stop() { playing_ = false; }

void SoundKit::AdvanceTo(Nanoseconds) {}

}  // namespace target
