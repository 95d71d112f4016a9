// The window's sound settings while it runs: the volume and mute keys beside the other host
// keys, and what of them is kept in the settings file when the window closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace target {

// The keys, all with Ctrl (never reaching the show): F8 mute, F9 volume down, F10 up.
enum class SoundKey { kMute, kVolumeDown, kVolumeUp };

class WindowSound {
 public:
  static constexpr int kStep = 10;  // percent a key moves the volume

  WindowSound(int volume, bool muted) : volume_(volume), muted_(muted), startVolume_(volume), startMuted_(muted) {}

  // Applies a key; returns the line that tells the viewer what the sound is now.
  std::string Press(SoundKey key);

  int volume() const { return volume_; }
  bool muted() const { return muted_; }
  // The settings the keys changed, as the settings file writes them (empty: nothing to keep).
  std::map<std::string, std::string> Changes() const;

 private:
  int volume_;
  bool muted_;
  int startVolume_;
  bool startMuted_;
};

// `count` samples scaled by percent / 100 (0..100), rounded toward zero.
void ScaleByVolume(std::int16_t* samples, std::size_t count, int percent);

// Prints the names of the host's sound outputs, one a line (--audio-device list); false, with a
// line on stderr, when the host's audio cannot start.
bool ListAudioDevices();

// Writes the changed settings back into the file at `path` (none: nowhere to keep them); a
// failure is one line on stderr, never a change of the exit code.
void KeepSoundSettings(const WindowSound& sound, const std::optional<std::filesystem::path>& path);

}  // namespace target
