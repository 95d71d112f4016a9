// The running order of the show's music and the arrangement of each tune in it.
#pragma once

#include "makedata/music/mod_writer.h"

namespace music {

// Patterns and order list of the whole song (samples are added by the caller): an introduction,
// "Jingle Bells" chorus, verse and chorus, "We Wish You a Merry Christmas" in 3/4, "Deck the
// Halls", and the end of the chorus again, slowing down and dying away before the song restarts.
ModSong ArrangeSong();

}  // namespace music
