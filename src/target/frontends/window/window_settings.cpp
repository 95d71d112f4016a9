/*
 * Turns sound key presses into a volume and a mute state, scales samples by a percentage, and
 * keeps in the settings file only what ended up different from the start. KeepSoundSettings takes
 * that difference from Changes and hands it to WriteSettings.
 */
#include "target/frontends/window/window_settings.h"

#include <algorithm>
#include <cstdio>

#include "target/runner/settings_file.h"

namespace target {

std::string WindowSound::Press(SoundKey key) {
  switch (key) {
    case SoundKey::kMute:
      muted_ = !muted_;
      break;
    case SoundKey::kVolumeDown:
      volume_ = std::max(0, volume_ - kStep);
      break;
    case SoundKey::kVolumeUp:
      volume_ = std::min(100, volume_ + kStep);
      break;
  }
  if (key == SoundKey::kMute) return muted_ ? "sound muted" : "sound on";
  return "volume " + std::to_string(volume_) + " %" + (muted_ ? " (muted)" : "");
}

std::map<std::string, std::string> WindowSound::Changes() const {
  std::map<std::string, std::string> changes;
  // Compares end values, not key presses: 50 up to 60 and back to 50 gives no entry.
  if (volume_ != startVolume_) changes["volume"] = std::to_string(volume_);
  if (muted_ != startMuted_) changes["mute"] = muted_ ? "yes" : "no";
  return changes;
}

void ScaleByVolume(std::int16_t* samples, std::size_t count, int percent) {
  if (percent >= 100) return;
  // The product is an int, so it cannot overflow 16 bits before the division: -5 at 50 % is -250 /
  // 100 = -2.
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(samples[i] * percent / 100);
}

void KeepSoundSettings(const WindowSound& sound, const std::optional<std::filesystem::path>& path) {
  const auto changes = sound.Changes();
  if (changes.empty() || !path) return;
  std::string error;
  if (!WriteSettings(*path, changes, error)) std::fprintf(stderr, "xmas93: %s\n", error.c_str());
}

}  // namespace target
