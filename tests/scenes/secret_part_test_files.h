// The secret part's packed pictures and palettes and a small module, made in the test, and the
// start-up settings it reads.
#pragma once

#include <cstdint>
#include <vector>

#include "control/settings.h"
#include "data/packer.h"
#include "sound/module_writer.h"
#include "support/test_machine.h"

namespace secret_part_tests {

// Colour-2 pixels on both sides of the recoloured range and inside it; one other colour.
inline constexpr std::uint16_t kColourTwoOffsets[] = {31999, 32000, 33000, 39000, 40000, 40001};
inline constexpr std::uint16_t kOtherColourOffset = 35000;

inline std::uint8_t SecondPaletteByte(int i) { return static_cast<std::uint8_t>((i * 5 + i / 3) % 64); }

struct SecretFiles {
  bool module = true;
  bool firstPicture = true;
  bool secondPicture = true;
};

inline std::uint8_t FirstPaletteByte(int i) { return static_cast<std::uint8_t>((i * 3) % 64); }

inline void WriteSecretFiles(const testing_support::TempDir& dir, SecretFiles files = {}) {
  std::vector<std::uint8_t> first(64000, 0), firstPalette(768), second(64000), secondPalette(768);
  for (const std::uint16_t o : kColourTwoOffsets) first[o] = 2;
  first[kOtherColourOffset] = 5;
  for (int i = 0; i < 768; ++i) firstPalette[static_cast<std::size_t>(i)] = FirstPaletteByte(i);
  for (int i = 0; i < 64000; ++i) second[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(16 + i % 33);
  for (int i = 0; i < 768; ++i) secondPalette[static_cast<std::size_t>(i)] = SecondPaletteByte(i);
  if (files.firstPicture) dir.Write("Zeviz1.dat", PackBytes(first));
  dir.Write("Zeviz1.Pal", PackBytes(firstPalette));
  if (files.secondPicture) dir.Write("Zeviz2.Dat", PackBytes(second));
  dir.Write("Zeviz2.Pal", PackBytes(secondPalette));
  if (files.module) dir.Write("DATA3", sound_test::SteadyToneModule());
}

// The settings the dialog would leave: the Sound Blaster row at 22050 Hz, or "Silence!".
inline void UseSettings(bool music) {
  OutputDevice = music ? 7 : 255;
  MusicOn = music;
  MixingSpeed = 22050;
  ModuleFileName = "DATA3";
  SkipVolumeSlides = 0;
  SongEndMode = 4;
}

}  // namespace secret_part_tests
