/*
 * Turns the distance from a light's centre into a ramp level and paints it, dithered, over the
 * pixels the caller's test accepts.
 */
#include "makedata/art/glow.h"

#include "makedata/art/shapes.h"

namespace brush {

int GlowSixtyFourths(int dx, int dy, int radius, int count) {
  const long long r2 = 1LL * radius * radius;
  const long long d2 = 1LL * dx * dx + 1LL * dy * dy;
  // This also catches radius 0, which would otherwise divide by zero below. At half the radius f
  // is 768, so a ramp of 5 gets level 144, or 2.25 entries.
  if (d2 >= r2) return 0;
  // (1 - d/r)^2 without a square root: (1 - d2/r2) squared is close and smooth enough.
  const long long f = ((r2 - d2) * 1024) / r2;  // 0..1024
  return static_cast<int>((f * f / 1024) * 64 * (count - 1) / 1024);
}

void PaintGlow(Picture& p, int cx, int cy, int radius, int first, int count,
               const std::function<bool(std::uint8_t)>& takesGlow) {
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x) {
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      if (!takesGlow(PixelAt(p, x, y))) continue;
      const int level = GlowSixtyFourths(x - cx, y - cy, radius, count);
      // Level 0 leaves the old pixel alone.
      if (level > 0) Plot(p, x, y, DitherSixtyFourths(first, count, level, x, y));
    }
}

}  // namespace brush
