#include "makedata/dataset.h"

#include "data/packer.h"
#include "makedata/music/compose.h"
#include "makedata/pictures/pictures.h"

namespace {

std::vector<std::uint8_t> PixelsOf(const Picture& p) { return {p.pixels.begin(), p.pixels.end()}; }
std::vector<std::uint8_t> PaletteOf(const Picture& p) { return {p.palette.begin(), p.palette.end()}; }

void AddPacked(std::vector<DataFile>& set, const std::string& picture, const std::string& palette,
               const Picture& p) {
  set.push_back({picture, PackBytes(PixelsOf(p))});
  if (!palette.empty()) set.push_back({palette, PackBytes(PaletteOf(p))});
}

}  // namespace

std::vector<DataFile> BuildDataSet() {
  std::vector<DataFile> set;
  AddPacked(set, "DATA1", "", DrawOpeningLogo());
  AddPacked(set, "DATA2", "", DrawOpeningPresents());
  AddPacked(set, "1ST.DAT", "1ST.PAL", DrawTitle());
  AddPacked(set, "Snow.dat", "Snow.pal", DrawSnowVillage());
  AddPacked(set, "ZEVIZ3.Dat", "ZEVIZ3.Pal", DrawFireplace());
  AddPacked(set, "Cop.Dat", "Cop.Pal", DrawCopperScene());
  const Picture greetingFirst = DrawGreetingFirst();
  set.push_back({"\xE1", PaletteOf(greetingFirst)});
  set.push_back({"Zeviz4.Dat", PixelsOf(greetingFirst)});
  const Picture greetingSecond = DrawGreetingSecond();
  set.push_back({"\xE4", PaletteOf(greetingSecond)});
  set.push_back({"Zeviz5.Dat", PixelsOf(greetingSecond)});
  AddPacked(set, "Zeviz1.dat", "Zeviz1.Pal", DrawSecretFirst());
  AddPacked(set, "Zeviz2.Dat", "Zeviz2.Pal", DrawSecretSecond());
  set.push_back({"DATA3", ComposeChristmasModule()});
  return set;
}
