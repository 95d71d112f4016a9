#include "makedata/pictures/pictures.h"

// Placeholder until the picture is drawn: a plain grey ramp.
Picture DrawSecretFirst() {
  Picture p;
  for (int i = 0; i < 64000; ++i) p.pixels[i] = static_cast<std::uint8_t>(100 + (i / 320) / 4);
  for (int i = 0; i < 256; ++i) p.palette[3 * i] = p.palette[3 * i + 1] = p.palette[3 * i + 2] = static_cast<std::uint8_t>(i / 4);
  return p;
}
