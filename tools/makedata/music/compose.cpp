/*
 * Joins the arranged patterns with the synthesised instruments, whose slot order the patterns'
 * sample numbers rely on, and serialises both.
 */
#include "makedata/music/compose.h"

#include "makedata/music/arrangement.h"
#include "makedata/music/instruments.h"
#include "makedata/music/mod_writer.h"

std::vector<std::uint8_t> ComposeChristmasModule() {
  music::ModSong song = music::ArrangeSong();
  song.samples = music::SynthesiseInstruments();
  return music::WriteModule(song);
}
