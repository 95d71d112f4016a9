#include "scenes/drift_flakes.h"

#include "display/display.h"

std::uint16_t DriftFlakes[kDriftLayers][kDriftFlakesPerLayer];

namespace {

constexpr std::uint8_t LayerColour(int layer) { return static_cast<std::uint8_t>(20 + layer); }

// 63 steps of 40 ms; the slower layers join later, so each ends dimmer than the one above.
void RampLayerColours() {
  for (int s = 0; s <= 62; ++s) {
    if (s > 30) SetColor(21, s - 30, s - 30, s - 30);
    if (s > 15) SetColor(22, s - 15, s - 15, s - 15);
    SetColor(23, s, s, s);
    WaitMilliseconds(40);
  }
}

}  // namespace

void DriftFlakesInit() {
  SeedRandomFromClock();
  for (auto& layer : DriftFlakes)
    for (auto& offset : layer) offset = RandomBelow(kDriftArea);
  // Picture pixels in these colours go dark with the flakes and come up with their ramp.
  SetColor(21, 0, 0, 0);
  SetColor(22, 0, 0, 0);
  SetColor(23, 0, 0, 0);
  for (int layer = 1; layer <= kDriftLayers; ++layer)
    for (const std::uint16_t offset : DriftFlakes[layer - 1])
      if (FrameBuffer[offset] == 0) FrameBuffer[offset] = LayerColour(layer);
  RampLayerColours();
}

void DriftFlakesStep() {
  for (int layer = 1; layer <= kDriftLayers; ++layer) {
    const std::uint8_t colour = LayerColour(layer);
    for (std::uint16_t& offset : DriftFlakes[layer - 1]) {
      offset = static_cast<std::uint16_t>(offset + layer);
      if (offset >= kDriftArea) offset = 0;
      // The look-behind does not know about the restart: after one it lands in the unshown
      // bytes 65533..65535, and the flake's last visible pixel stays lit.
      const std::uint16_t behind = static_cast<std::uint16_t>(offset - layer);
      if (FrameBuffer[behind] == colour) FrameBuffer[behind] = 0;
      if (FrameBuffer[offset] == 0) FrameBuffer[offset] = colour;
    }
  }
}
