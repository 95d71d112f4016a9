// Soft round light: the halo of the moon in the sky, a lamp's or a fire's glow on a wall.
// The glow brightens the pixels it covers along a ramp, dithered, fading out at its rim.
#pragma once

#include <cstdint>
#include <functional>

#include "makedata/art/brush_canvas.h"

namespace brush {

// Pixels within `radius` of (cx, cy) that `takesGlow` accepts become entries of the ramp
// first..first+count-1: the top of the ramp at the centre, the first entry at the rim. The
// falloff is quadratic, so the light is bright near the source and thins out slowly.
void PaintGlow(Picture& p, int cx, int cy, int radius, int first, int count,
               const std::function<bool(std::uint8_t)>& takesGlow);

// The glow level (0..64 * (count - 1)) at a distance, for callers mixing it with their own.
int GlowSixtyFourths(int dx, int dy, int radius, int count);

}  // namespace brush
