// The console's layer blended onto a video picture's Y, Cb and Cr planes (BT.601 studio range,
// of the layer's size, one after the other), where it was drawn.
#pragma once

#include <cstdint>

#include "target/runner/console/overlay_layer.h"

namespace target {

void BlendOntoYuv(const OverlayLayer& layer, std::uint8_t* planes);

}  // namespace target
