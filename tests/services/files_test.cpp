// The DOS file layer: case-insensitive names, error numbers, symbolic links, read-only files
// and a full disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "display/display.h"
#include "support/test_machine.h"

using testing_support::TempDir;
using testing_support::TestMachine;
using testing_support::Bytes;
using testing_support::SortedEntries;

namespace {

// Drives the free Dos* calls against the scratch directory of a TestMachine, then looks at that
// directory through the host's own file functions. The calls take no machine argument, yet act on
// the one the test has just built, so each test constructs its TestMachine first. The helper here
// runs create, write and close in order and hands back the first non-zero error, so kDosOk means
// that the whole sequence worked. Its byte count is 16 bits wide, which limits a text to 65,535
// bytes.
std::uint16_t WriteFile(const std::string& name, const std::string& text) {
  DosHandle h = 0;
  if (const auto e = DosCreate(name, h)) return e;
  if (const auto e = DosWrite(h, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint16_t>(text.size())))
    return e;
  return DosClose(h);
}

TEST(DosFiles, OpenFindsANameWrittenInAnotherCase) {
  TestMachine t;
  t.dir().Write("Picture.dat", Bytes("hello"));
  DosHandle h = 0;
  ASSERT_EQ(DosOpenRead("PICTURE.DAT", h), kDosOk);
  std::uint8_t buffer[16];
  std::uint16_t got = 0;
  EXPECT_EQ(DosRead(h, buffer, sizeof buffer, got), kDosOk);
  EXPECT_EQ(std::string(buffer, buffer + got), "hello");
  std::uint32_t size = 0;
  // The read above has already taken the 5 bytes, so this also shows that the size is the whole
  // file's, not what remains after the read position.
  EXPECT_EQ(DosFileSize(h, size), kDosOk);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(DosClose(h), kDosOk);
}

TEST(DosFiles, CreateOverAnOtherCaseNameEmptiesThatFileAndKeepsItsSpelling) {
  TestMachine t;
  t.dir().Write("Picture.dat", Bytes("old contents"));
  ASSERT_EQ(WriteFile("Picture.Dat", "new"), kDosOk);
  // A single entry proves that no second file was made beside the old one. The 12 old bytes must
  // be gone too: without truncation the file would read "newcontents" with leftovers behind the 3
  // new bytes.
  EXPECT_EQ(SortedEntries(t.dir().path()), std::vector<std::string>{"Picture.dat"});
  EXPECT_EQ(t.dir().Read("Picture.dat"), Bytes("new"));
  EXPECT_EQ(DosDelete("PICTURE.DAT"), kDosOk);
  EXPECT_TRUE(SortedEntries(t.dir().path()).empty());
}

TEST(DosFiles, CodePageLettersSharpSAndSigmaAreTheirUnicodeHostNames) {
  TestMachine t;
  // Bytes E1h and E4h become the UTF-8 pairs C3 9F and CE A3. The period after each last escape
  // also ends it; a hex digit there would be taken into the escape.
  ASSERT_EQ(WriteFile("Gr\xE1\xE4.DAT", "x"), kDosOk);
  EXPECT_EQ(SortedEntries(t.dir().path()), std::vector<std::string>{"Gr\xC3\x9F\xCE\xA3.DAT"});
}

TEST(DosFiles, FailuresGiveTheirDosErrorNumbers) {
  TestMachine t;
  t.dir().Write("Short.Dat", Bytes("ab"));
  std::filesystem::create_directory(t.dir().path() / "Folder");
  DosHandle h = 0;
  std::uint8_t buffer[4];
  std::uint16_t got = 0;
  std::uint32_t size = 0;
  EXPECT_EQ(DosOpenRead("Missing.Dat", h), kDosFileNotFound);
  // A name that points above the current directory gets the same answer as a missing file.
  EXPECT_EQ(DosOpenRead("..\\Escape.Dat", h), kDosFileNotFound);
  EXPECT_EQ(DosDelete("Missing.Dat"), kDosFileNotFound);
  EXPECT_EQ(DosOpenRead("Folder", h), kDosAccessDenied);
  EXPECT_EQ(DosCreate("Folder", h), kDosAccessDenied);
  EXPECT_EQ(DosRead(99, buffer, 4, got), kDosInvalidHandle);
  EXPECT_EQ(DosWrite(99, buffer, 4), kDosInvalidHandle);
  EXPECT_EQ(DosFileSize(99, size), kDosInvalidHandle);
  EXPECT_EQ(DosClose(99), kDosInvalidHandle);
  ASSERT_EQ(DosOpenRead("short.dat", h), kDosOk);
  EXPECT_EQ(DosRead(h, buffer, 4, got), kDosOk);
  EXPECT_EQ(got, 2);  // a short read is not an error of the layer: the loader decides (100)
  EXPECT_EQ(DosClose(h), kDosOk);
  // Closing gives the handle up, so the same number is now as invalid as 99, which was never
  // opened.
  EXPECT_EQ(DosClose(h), kDosInvalidHandle);
}

TEST(DosFiles, SymbolicLinksAreNeverFollowedToCreateEmptyOrDelete) {
  TestMachine t;
  TempDir elsewhere;
  elsewhere.Write("Precious.txt", Bytes("keep me"));
  std::filesystem::create_symlink(elsewhere.path() / "Precious.txt", t.dir().path() / "Picture.Dat");
  DosHandle h = 0;
  EXPECT_EQ(DosCreate("PICTURE.DAT", h), kDosAccessDenied);
  EXPECT_EQ(DosDelete("Picture.Dat"), kDosAccessDenied);
  EXPECT_EQ(elsewhere.Read("Precious.txt"), Bytes("keep me"));
  // The target's contents alone would not show a deleted link, so the link itself is checked as
  // well.
  EXPECT_TRUE(std::filesystem::is_symlink(t.dir().path() / "Picture.Dat"));
}

TEST(DosFiles, ReadOnlyFileIsRefusedWithFiveEvenForRoot) {
  TestMachine t;
  t.dir().Write("Picture.Dat", Bytes("keep me"));
  // Root may open a 0444 file for writing, and a host deletion depends on the directory's
  // permissions, not the file's. The refusals below therefore need the layer to look at the mode
  // itself.
  ASSERT_EQ(::chmod((t.dir().path() / "Picture.Dat").c_str(), 0444), 0);
  DosHandle h = 0;
  EXPECT_EQ(DosCreate("Picture.Dat", h), kDosAccessDenied);
  EXPECT_EQ(DosDelete("Picture.Dat"), kDosAccessDenied);
  EXPECT_EQ(t.dir().Read("Picture.Dat"), Bytes("keep me"));
  EXPECT_EQ(DosOpenRead("Picture.Dat", h), kDosOk);  // reading is still allowed
  EXPECT_EQ(DosClose(h), kDosOk);
}

TEST(DosFiles, WriteBeyondTheFreeSpaceReportsDiskFull) {
  TestMachine t;
  t.machine().files().LimitFreeSpace(10);
  DosHandle h = 0;
  ASSERT_EQ(DosCreate("Picture.Dat", h), kDosOk);
  const std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(DosWrite(h, block, 8), kDosOk);
  // The first block leaves 2 of the 10 bytes free, so this one stores 2 of its 8 and still reports
  // the error.
  EXPECT_EQ(DosWrite(h, block, 8), kDosDiskFull);
  EXPECT_EQ(DosClose(h), kDosOk);
  EXPECT_EQ(t.dir().Read("Picture.Dat").size(), 10u);  // what fitted is on the disk
}

TEST(DosFiles, FileOperationsCostTheirBusTime) {
  TestMachine t;
  const auto before = t.machine().nowNs();
  ASSERT_EQ(WriteFile("Picture.Dat", std::string(1000, 'x')), kDosOk);
  // Create, write and close are the three operations; the 1,000 bytes are charged on top.
  EXPECT_EQ(t.machine().nowNs() - before, 3 * target::kFileOperationNs + 1000 * target::kFileByteNs);
}

}  // namespace
