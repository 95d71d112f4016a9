#include "makedata/music/compose.h"

// Placeholder until the composition lands: an empty M.K. module of one silent pattern.
std::vector<std::uint8_t> ComposeChristmasModule() {
  std::vector<std::uint8_t> mod(1084 + 1024, 0);
  mod[950] = 1;    // song length
  mod[951] = 127;  // restart byte
  mod[1080] = 'M';
  mod[1081] = '.';
  mod[1082] = 'K';
  mod[1083] = '.';
  return mod;
}
