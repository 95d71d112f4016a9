/*
 * Paints presents and baubles by working out a light level in 1/64 steps for each pixel and
 * letting DitherSixtyFourths pick the ramp entry. A present is built up in layers, box, lid,
 * ribbon and bow, and each layer relies on covering the one before.
 */
#include "makedata/art/presents.h"

#include <algorithm>

#include "makedata/art/shapes.h"

namespace brush {

void PaintPresent(Picture& p, int x, int baseY, int width, int height, const PresentColours& c) {
  const int lid = std::max(2, height / 5);
  const int top = baseY - height + 1;
  const int last = c.paperCount - 1;
  // The two falls share the ramp, 48/64 across and 16/64 down, so the level can't drop below zero:
  // with four papers it starts at 192 and loses at most 144 and 48.
  for (int y = top + lid; y <= baseY; ++y)
    for (int dx = 0; dx < width; ++dx) {
      // Light from the upper left: brightest on the left face, darker to the right and down.
      const int level = last * 64 - (dx * last * 48) / std::max(1, width) - ((y - top) * last * 16) / height;
      Plot(p, x + dx, y, DitherSixtyFourths(c.paperFirst, c.paperCount, level, x + dx, y));
    }
  // The overhang at dx -1 gives a level above the ramp, which the dither clamps.
  for (int y = top; y < top + lid; ++y)
    for (int dx = -1; dx <= width; ++dx) {
      const int level = last * 64 - (dx * last * 32) / std::max(1, width);
      Plot(p, x + dx, y, DitherSixtyFourths(c.paperFirst, c.paperCount, level, x + dx, y));
    }
  const int ribbon = std::max(1, width / 8);
  const int mid = x + width / 2 - ribbon / 2;
  for (int y = top; y <= baseY; ++y)
    for (int k = 0; k < ribbon; ++k) Plot(p, mid + k, y, k == 0 ? c.ribbonLight : c.ribbon);
  const int band = top + lid + (height - lid) / 2;
  for (int dx = 0; dx < width; ++dx)
    for (int k = 0; k < ribbon; ++k) Plot(p, x + dx, band + k, k == 0 ? c.ribbonLight : c.ribbon);
  // The bow: two loops above the lid.
  const int bow = std::max(2, width / 5);
  // The loops rise above `height`: at width 20 they reach four rows over the lid.
  Mask loops;
  AddEllipse(loops, mid - bow / 2, top - bow / 2, bow / 2 + 1, bow / 2);
  AddEllipse(loops, mid + ribbon + bow / 2, top - bow / 2, bow / 2 + 1, bow / 2);
  PaintMask(p, loops, [&](int lx, int ly) {
    return ((lx + ly) % 3 == 0) ? c.ribbonLight : c.ribbon;
  });
}

void PaintBauble(Picture& p, int cx, int cy, int radius, int first, int count, std::uint8_t shine) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int d2 = dx * dx + dy * dy;
      // The extra `radius` fills out the rim: at radius 4 the limit is 20, which lets in (4, 2).
      if (d2 > radius * radius + radius) continue;
      // Brighter towards the upper left of the ball.
      const int light = (radius * 2 - (dx + dy) - d2 / std::max(1, radius)) * 64 * (count - 1) / (radius * 3 + 1);
      Plot(p, cx + dx, cy + dy, DitherSixtyFourths(first, count, light, cx + dx, cy + dy));
    }
  Plot(p, cx - radius / 2, cy - radius / 2, shine);
  if (radius >= 3) Plot(p, cx - radius / 2 + 1, cy - radius / 2, shine);
}

}  // namespace brush
