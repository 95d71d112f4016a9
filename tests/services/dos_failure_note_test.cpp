// After the show's bare "Runtime error 002/005", a line for the person at the terminal: which
// file the failed call was about, where, and why, for whatever made it fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "data/data_files.h"
#include "display/display.h"
#include "support/test_machine.h"
#include "target/services/dos_files.h"

using testing_support::TempDir;
using testing_support::WriteAll;

namespace {

// Selects which DosFiles method a table row drives. The conditional in the loop tests kOpen and
// kCreate and sends anything else to Delete, so a new value needs its own branch there.
enum class Call { kOpen, kCreate, kDelete };

// Each row sets up one obstacle in a fresh directory, makes a single call run into it, then checks
// both the returned code and the note kept for that code.
TEST(DosFailureNote, NamesTheFileAndWhyTheCallFailed) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> prepare;
    Call call;
    std::string_view name;
    // Used twice: as the code the call must return and as the key FailureNote is asked with.
    std::uint16_t error;
    // Must contain the placeholder DIR, since the loop replaces its first occurrence; without it
    // find gives npos and replace throws std::out_of_range.
    const char* says;
  } kCases[] = {
      {"a link that names nothing", [](const auto& d) { std::filesystem::create_symlink("gone/DATA1", d / "DATA1"); },
       Call::kOpen, kOpeningLogoFile, kDosFileNotFound,
       "could not open \"DATA1\" in DIR: it is a symbolic link to \"gone/DATA1\", which does not exist"},
      {"a directory at a data file's name", [](const auto& d) { std::filesystem::create_directory(d / "Cop.Dat"); },
       Call::kOpen, kCopperPictureFile, kDosAccessDenied, "could not open \"Cop.Dat\" in DIR: it is not a plain file"},
      {"a link at a temporary name", [](const auto& d) { std::filesystem::create_symlink("/etc/passwd", d / "picture.dat"); },
       Call::kCreate, kPictureTemp, kDosAccessDenied,
       "could not replace \"picture.dat\" in DIR: it is a symbolic link, which the show never writes through"},
      {"a read-only temporary file",
       [](const auto& d) {
         // The unnamed stream closes at the end of this statement, so the file exists with its
         // content before the next one takes away write permission.
         std::ofstream(d / "Picture.Pal") << "x";
         std::filesystem::permissions(d / "Picture.Pal", std::filesystem::perms::owner_read);
       },
       Call::kDelete, kPaletteTemp, kDosAccessDenied, "could not delete \"Picture.Pal\" in DIR: it is read-only"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir.path());
    target::DosFiles files(dir.path());
    std::uint16_t handle = 0;
    const std::uint16_t error = c.call == Call::kOpen     ? files.OpenRead(c.name, handle)
                                : c.call == Call::kCreate ? files.Create(c.name, handle)
                                                          : files.Delete(c.name);
    EXPECT_EQ(error, c.error);
    std::string says = c.says;
    // The note is expected to give the resolved path, so a temporary directory reached through a
    // symbolic link still compares equal.
    says.replace(says.find("DIR"), 3, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(files.FailureNote(c.error), "xmas93: the show " + says);
    EXPECT_EQ(files.FailureNote(kDosDiskFull), "");  // another runtime error is not this call's
  }
}

// The steps share one DosFiles object and depend on their order: no failure yet, a failed open,
// then a successful write that must not clear the remembered failure.
TEST(DosFailureNote, AMissingFileKeepsItsOwnNoteAndASuccessfulCallLeavesTheLastFailure) {
  TempDir dir;
  target::DosFiles files(dir.path());
  std::uint16_t handle = 0;
  // No call has failed yet, so even a code that will match later gives an empty note.
  EXPECT_EQ(files.FailureNote(kDosFileNotFound), "");
  EXPECT_EQ(files.OpenRead(kModuleFile, handle), kDosFileNotFound);
  EXPECT_EQ(files.FailureNote(kDosFileNotFound), files.MissingFileNote());
  EXPECT_NE(files.MissingFileNote().find("found no file \"DATA3\""), std::string::npos);
  EXPECT_EQ(WriteAll(files, kPictureTemp, "fine"), kDosOk);
  // Asks with the earlier open's code, not the write's result, to show that the note outlived the
  // write.
  EXPECT_EQ(files.FailureNote(kDosFileNotFound), files.MissingFileNote());
}

}  // namespace
