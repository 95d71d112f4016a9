/*
 * Draws the pictures, composes the music and gathers the results in memory as named files; writing
 * them is left to the caller. Most pictures go through AddPacked, while the greetings and the
 * module are stored as they are.
 */
#include "makedata/dataset.h"

#include "data/data_files.h"
#include "data/packer.h"
#include "makedata/music/compose.h"
#include "makedata/pictures/pictures.h"

namespace {

std::vector<std::uint8_t> PixelsOf(const Picture& p) { return {p.pixels.begin(), p.pixels.end()}; }
std::vector<std::uint8_t> PaletteOf(const Picture& p) { return {p.palette.begin(), p.palette.end()}; }

// The picture comes before its palette, and the two are packed separately. An empty palette name
// stores the pixels alone, as for the two opening pictures.
void AddPacked(std::vector<DataFile>& set, std::string_view picture, std::string_view palette,
               const Picture& p) {
  set.push_back({std::string(picture), PackBytes(PixelsOf(p))});
  if (!palette.empty()) set.push_back({std::string(palette), PackBytes(PaletteOf(p))});
}

}  // namespace

std::vector<DataFile> BuildDataSet() {
  std::vector<DataFile> set;
  AddPacked(set, kOpeningLogoFile, "", DrawOpeningLogo());
  AddPacked(set, kOpeningPresentsFile, "", DrawOpeningPresents());
  AddPacked(set, kTitlePictureFile, kTitlePaletteFile, DrawTitle());
  AddPacked(set, kSnowPictureFile, kSnowPaletteFile, DrawSnowVillage());
  AddPacked(set, kStillPictureFile, kStillPaletteFile, DrawFireplace());
  AddPacked(set, kCopperPictureFile, kCopperPaletteFile, DrawCopperScene());
  // Kept in a variable because two entries are taken from one drawing. These go in unpacked and
  // with the palette first, the reverse of AddPacked, so the helper can't be used here.
  const Picture greetingFirst = DrawGreetingFirst();
  set.push_back({std::string(kGreetingFirstPaletteFile), PaletteOf(greetingFirst)});
  set.push_back({std::string(kGreetingFirstPictureFile), PixelsOf(greetingFirst)});
  const Picture greetingSecond = DrawGreetingSecond();
  set.push_back({std::string(kGreetingSecondPaletteFile), PaletteOf(greetingSecond)});
  set.push_back({std::string(kGreetingSecondPictureFile), PixelsOf(greetingSecond)});
  AddPacked(set, kSecretFirstPictureFile, kSecretFirstPaletteFile, DrawSecretFirst());
  AddPacked(set, kSecretSecondPictureFile, kSecretSecondPaletteFile, DrawSecretSecond());
  set.push_back({std::string(kModuleFile), ComposeChristmasModule()});
  return set;
}
