// What the install tests look at in an installed tree: the files it holds, the files it should
// hold, compressed pages, stripped programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace install_test {

// Every file and symbolic link under root, as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path& root);

// What an install puts under its prefix, sorted: the program in programDir ("bin" for make
// install, "games" in the package), modrender in bin, the pages, the entry, the icon, the
// notices and the data set.
std::vector<std::string> ExpectedFiles(const std::string& programDir);

// A gzip file's content ("" when it cannot be read).
std::string Gunzip(const std::filesystem::path& path);

// Whether an ELF file has neither debug information nor a symbol table (readelf's listing).
bool IsStripped(const std::filesystem::path& program, std::string* sections);

}  // namespace install_test
