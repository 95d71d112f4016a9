// The show's data set: every file with the name the show spells and its bytes as stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DataFile {
  std::string name;                 // CP437 bytes, as the show names it ("\xE1" for the palette ß)
  std::vector<std::uint8_t> bytes;  // as stored on disk (packed where the show unpacks it)
};

// Builds the whole data set in the show's order.
std::vector<DataFile> BuildDataSet();
