// The MOD player kit the show calls through music.h: the hardware probe and its device menu,
// module loading, background playback on the chosen device, channel volumes and stop.
// Front ends pull the host audio stream from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "target/costs.h"

namespace target {

class Machine;

// One row of the device menu.
struct DeviceRow {
  char key;              // 'a'..'p'
  std::uint16_t code;    // the row index MusicSelectDevice returns (255 for "Silence!")
  std::string name;      // 21 characters, blank-padded
};

inline constexpr int kHostAudioRate = 48'000;  // the host stream: 16-bit stereo

class SoundKit {
 public:
  explicit SoundKit(Machine& machine);
  ~SoundKit();
  SoundKit(const SoundKit&) = delete;
  SoundKit& operator=(const SoundKit&) = delete;

  // ---- The show's calls ----
  void Init();  // probes the hardware for the menu
  std::uint16_t SelectDevice();
  void Volume(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4);
  std::uint16_t Start(std::uint16_t device, std::uint16_t rate, std::uint16_t skipVolumeSlides,
                      std::uint16_t songEndMode, std::string_view moduleFileName);
  void Stop();

  // ---- The machine and the front ends ----
  const std::vector<DeviceRow>& menuRows() const { return rows_; }
  bool playing() const { return playing_.load(); }
  // Headless: the host stream is pulled by emulated time; sample n belongs to n / 48000 s.
  void AdvanceTo(Nanoseconds now);

 private:
  Machine& machine_;
  std::vector<DeviceRow> rows_;
  std::atomic<bool> playing_{false};
  bool volumeSet_ = false;
  std::uint8_t volumes_[4] = {0, 0, 0, 0};
};

}  // namespace target
