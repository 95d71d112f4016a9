// The DOS file layer against what a hostile or broken directory holds: FIFOs and devices in
// place of data files, hard links at a temporary file's name, files too large for DOS sizes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>

#include "data/data_files.h"
#include "display/display.h"
#include "support/test_machine.h"
#include "target/services/dos_files.h"

using testing_support::TempDir;
using testing_support::Bytes;
using testing_support::WriteAll;

namespace {

// Makes a sparse file of `size` bytes: it takes no disk space.
void MakeSparse(const std::filesystem::path& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

TEST(DosFilesHostile, FifoInPlaceOfADataFileIsRefusedWithFiveInsteadOfWaitingForAWriter) {
  // A reading open of a FIFO without a writer waits for ever: before the fix, this test hung.
  for (const std::string_view name :
       {kOpeningLogoFile, kModuleFile, kGreetingFirstPaletteFile, kGreetingFirstPictureFile}) {
    SCOPED_TRACE(target::DosFiles::HostName(name));
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / target::DosFiles::HostName(name)).c_str(), 0644), 0);
    target::DosFiles files(dir.path());
    std::uint16_t h = 0;
    EXPECT_EQ(files.OpenRead(name, h), kDosAccessDenied);
    EXPECT_EQ(files.Create(name, h), kDosAccessDenied);
    EXPECT_EQ(files.Delete(name), kDosAccessDenied);
  }
}

TEST(DosFilesHostile, DeviceInPlaceOfADataFileIsRefusedWithFive) {
  TempDir dir;
  std::filesystem::create_symlink("/dev/zero", dir.path() / "DATA1");
  target::DosFiles files(dir.path());
  std::uint16_t h = 0;
  EXPECT_EQ(files.OpenRead(kOpeningLogoFile, h), kDosAccessDenied);
}

TEST(DosFilesHostile, HardLinkAtATemporaryNameGetsANewFileAndTheOtherNameKeepsItsContents) {
  struct Case {
    const char* what;
    bool readBeforeWrite;  // the show loads a temporary file right after writing it
  };
  for (const Case& c : {Case{"written", false}, Case{"written after a read", true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir, elsewhere;
    elsewhere.Write("Precious.txt", Bytes("keep me"));
    std::filesystem::create_hard_link(elsewhere.path() / "Precious.txt", dir.path() / "Picture.Pal");
    target::DosFiles files(dir.path());
    if (c.readBeforeWrite) {
      std::uint16_t h = 0;
      ASSERT_EQ(files.OpenRead(kPaletteTemp, h), kDosOk);
      ASSERT_EQ(files.Close(h), kDosOk);
    }
    ASSERT_EQ(WriteAll(files, kPaletteTemp, "new"), kDosOk);
    EXPECT_EQ(elsewhere.Read("Precious.txt"), Bytes("keep me"));
    EXPECT_EQ(dir.Read("Picture.Pal"), Bytes("new"));
    EXPECT_EQ(std::filesystem::hard_link_count(elsewhere.path() / "Precious.txt"), 1u);
  }
}

TEST(DosFilesHostile, RewrittenFileKeepsItsPermissions) {
  TempDir dir;
  dir.Write("Picture.Dat", Bytes("old"));
  ASSERT_EQ(::chmod((dir.path() / "Picture.Dat").c_str(), 0600), 0);
  target::DosFiles files(dir.path());
  ASSERT_EQ(WriteAll(files, kPictureTemp, "new"), kDosOk);
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "Picture.Dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DosFilesHostile, SizesPastFourGibibytesReadAsTheLargestDosSizeNeverWrapped) {
  struct Case {
    off_t hostSize;
    std::uint32_t dosSize;
  };
  constexpr off_t k4G = off_t{1} << 32;
  const Case cases[] = {
      {0, 0},
      {off_t{1} << 31, 0x8000'0000u},
      {k4G - 1, 0xFFFF'FFFFu},
      {k4G, 0xFFFF'FFFFu},
      {k4G + (off_t{1} << 20), 0xFFFF'FFFFu},  // wrapped, this read as 1 MiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostSize);
    TempDir dir;
    MakeSparse(dir.path() / "DATA3", c.hostSize);
    target::DosFiles files(dir.path());
    std::uint16_t h = 0;
    ASSERT_EQ(files.OpenRead(kModuleFile, h), kDosOk);
    std::uint32_t size = 1;
    EXPECT_EQ(files.FileSize(h, size), kDosOk);
    EXPECT_EQ(size, c.dosSize);
    EXPECT_EQ(files.Close(h), kDosOk);
  }
}

}  // namespace
