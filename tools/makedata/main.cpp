// makedata DIR [--preview DIR]: writes the show's whole data set.
#include <cstdio>
#include <fstream>
#include <string>

#include "makedata/music/compose.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: makedata DIR [--preview DIR]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const auto module = ComposeChristmasModule();
  std::ofstream out(dir + "/DATA3", std::ios::binary);
  out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  return out ? 0 : 1;
}
