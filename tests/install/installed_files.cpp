/*
 * Gives the install tests one shared idea of a correct tree, whether it was staged by an install
 * or unpacked from a package. The list found on disk and the list expected are both sorted
 * relative paths, so a test can compare them with a plain equality. The other helpers look inside
 * single files and report failure through their result instead of throwing it at the test.
 */
#include "install/installed_files.h"

#include <zlib.h>

#include <algorithm>

#include "data/data_files.h"
#include "support/test_machine.h"
#include "target/services/dos_files.h"

namespace install_test {

std::vector<std::string> FilesUnder(const std::filesystem::path& root) {
  std::vector<std::string> files;
  // is_directory follows links, so a link to a directory needs the second condition to be listed.
  // Empty directories leave no trace in the result.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (!e.is_directory() || e.is_symlink()) files.push_back(std::filesystem::relative(e.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ExpectedFiles(const std::string& programDir) {
  std::vector<std::string> files = {programDir + "/xmas93",
                                    "bin/modrender",
                                    "share/applications/xmas93.desktop",
                                    "share/doc/xmas93/changelog.gz",
                                    "share/doc/xmas93/copyright",
                                    "share/icons/hicolor/128x128/apps/xmas93.png",
                                    "share/man/man1/modrender.1.gz",
                                    "share/man/man6/xmas93.6.gz"};
  // The names come from the program's own list and pass through its own mapping to host names, so
  // a file added to the data set is expected here without an edit.
  for (const std::string_view name : kDataSetFiles)
    files.push_back("share/xmas93/data/" + target::DosFiles::HostName(name));
  std::sort(files.begin(), files.end());
  return files;
}

std::string Gunzip(const std::filesystem::path& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return "";
  std::string text;
  char buffer[4096];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  gzclose(in);
  // The loop ends with n at 0 for the end of the file or below 0 for an error; after an error the
  // text read so far is dropped.
  return n < 0 ? "" : text;
}

bool IsStripped(const std::filesystem::path& program, std::string* sections) {
  testing_support::TempDir dir;
  const auto listing = testing_support::RunInDirectory(dir.path(), "readelf -S --wide '" + program.string() + "'");
  *sections = listing.out + listing.err;
  // Requiring .text keeps an empty or foreign listing from passing as stripped. A .dynsym section
  // is allowed, since dynamic linking needs it after stripping.
  return listing.code == 0 && listing.out.find(" .text ") != std::string::npos &&
         listing.out.find(".debug_") == std::string::npos && listing.out.find(" .symtab ") == std::string::npos;
}

}  // namespace install_test
