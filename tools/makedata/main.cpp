// makedata DIR [--preview DIR]: writes the show's whole data set into DIR, the same bytes on
// every run and machine; --preview also writes each picture as a PNG in its palette.
// makedata --icon FILE.png: writes the program's icon.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "makedata/dataset.h"
#include "makedata/preview.h"
#include "target/services/dos_files.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--icon") return WriteIcon(argv[2]) ? 0 : 1;
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
    std::fprintf(stderr, "usage: makedata DIR [--preview DIR]\n       makedata --icon FILE.png\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const DataFile& file : BuildDataSet()) {
    // The host spelling of the show's CP437 names (E1h and E4h become "ß" and "Σ").
    const std::filesystem::path path = dir / target::DosFiles::HostName(file.name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "makedata: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (argc == 4 && !WritePreviews(argv[3])) return 1;
  return 0;
}
