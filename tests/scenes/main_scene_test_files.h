// The main scene's packed picture and palette, made in the test: the picture uses only the
// bar entries 50..164, so everything else on screen comes from the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "data/packer.h"
#include "display/display.h"
#include "scenes/main_scene.h"
#include "scenes/scroller.h"
#include "support/test_machine.h"

namespace main_scene_tests {

inline std::uint8_t PicturePixel(int x, int y) { return static_cast<std::uint8_t>(50 + (x + y) % 115); }

inline void WriteMainSceneFiles(const testing_support::TempDir& dir) {
  std::vector<std::uint8_t> picture(64000), palette(768);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) picture[static_cast<std::size_t>(320 * y + x)] = PicturePixel(x, y);
  for (int i = 0; i < 768; ++i) palette[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7) % 64);
  dir.Write("Cop.Dat", PackBytes(picture));
  dir.Write("Cop.Pal", PackBytes(palette));
}

// The scroller is prepared at the start of the show, in text mode, before the scene runs.
// `before` stands for what the scenes before left on screen.
inline int RunMainScene(testing_support::TestMachine& t, void (*before)() = nullptr) {
  WriteMainSceneFiles(t.dir());
  return t.Run([before] {
    ScrollerInit();
    SetGraphicsMode();
    if (before) before();
    MainScene();
  });
}

}  // namespace main_scene_tests
