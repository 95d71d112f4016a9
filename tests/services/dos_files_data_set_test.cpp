// The DOS file layer over a data set that the run must not write: the data set's files read
// through the current directory, the show's files land in the scratch directory beneath which
// it is seen, and the data set's bytes and entries stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "display/display.h"
#include "support/test_machine.h"
#include "target/services/dos_files.h"

using testing_support::TempDir;
using testing_support::Bytes;
using testing_support::WriteAll;
using testing_support::SortedEntries;

namespace {

std::string ReadAll(target::DosFiles& files, std::string_view name, std::uint16_t& error) {
  std::uint16_t h = 0;
  if ((error = files.OpenRead(name, h)) != kDosOk) return {};
  std::uint8_t buffer[64];
  std::uint16_t got = 0;
  error = files.Read(h, buffer, sizeof buffer, got);
  files.Close(h);
  return std::string(buffer, buffer + got);
}

class DataSetBeneathScratch : public testing::Test {
 protected:
  void SetUp() override {
    dataSet.Write("DATA1", Bytes("logo"));
    dataSet.Write("Zeviz4.Dat", Bytes("greeting"));
    dataSet.Write("Picture.dat", Bytes("left over from an earlier run"));
    before = SortedEntries(dataSet.path());
  }
  // The data set never changes, whatever the run did.
  void TearDown() override {
    EXPECT_EQ(SortedEntries(dataSet.path()), before);
    EXPECT_EQ(dataSet.Read("DATA1"), Bytes("logo"));
    EXPECT_EQ(dataSet.Read("Picture.dat"), Bytes("left over from an earlier run"));
  }

  TempDir dataSet, scratch;
  std::vector<std::string> before;
  target::DosFiles files{scratch.path(), dataSet.path()};
  std::uint16_t error = 0;
};

TEST_F(DataSetBeneathScratch, DataFilesReadThroughTheCurrentDirectoryInAnyCase) {
  EXPECT_EQ(ReadAll(files, "data1", error), "logo");
  EXPECT_EQ(error, kDosOk);
  EXPECT_EQ(ReadAll(files, kGreetingFirstPictureFile, error), "greeting");
  EXPECT_TRUE(SortedEntries(scratch.path()).empty());
}

TEST_F(DataSetBeneathScratch, CreatedFilesGoToTheScratchAndShadowTheDataSetsSpelling) {
  ASSERT_EQ(WriteAll(files, kPictureTemp, "new picture"), kDosOk);
  ASSERT_EQ(WriteAll(files, kPaletteTemp, "palette"), kDosOk);
  // The data set's stale "Picture.dat" gives the spelling, as creating over it would on a disk.
  EXPECT_EQ(SortedEntries(scratch.path()), (std::vector<std::string>{"Picture.Pal", "Picture.dat"}));
  EXPECT_EQ(ReadAll(files, kPictureTempLowerCase, error), "new picture");
  ASSERT_EQ(WriteAll(files, kPictureTemp, "shorter"), kDosOk);
  EXPECT_EQ(ReadAll(files, kPictureTemp, error), "shorter");
}

TEST_F(DataSetBeneathScratch, DeletedNamesStayGoneForTheRunAndTheDataSetKeepsThem) {
  ASSERT_EQ(WriteAll(files, kPictureTemp, "new picture"), kDosOk);
  EXPECT_EQ(files.Delete(kPictureTemp), kDosOk);
  // Deleting the scratch copy must not bring the data set's stale file back into view.
  EXPECT_EQ(ReadAll(files, kPictureTemp, error), "");
  EXPECT_EQ(error, kDosFileNotFound);
  EXPECT_EQ(files.Delete(kPictureTemp), kDosFileNotFound);
  EXPECT_EQ(files.Delete(kOpeningLogoFile), kDosOk);
  EXPECT_EQ(ReadAll(files, kOpeningLogoFile, error), "");
  EXPECT_EQ(error, kDosFileNotFound);
  EXPECT_TRUE(SortedEntries(scratch.path()).empty());
  // A name created again after its deletion is the new file.
  ASSERT_EQ(WriteAll(files, kOpeningLogoFile, "mine"), kDosOk);
  EXPECT_EQ(ReadAll(files, kOpeningLogoFile, error), "mine");
}

TEST_F(DataSetBeneathScratch, MissingFileIsNamedWithTheDataSetSearched) {
  EXPECT_TRUE(files.MissingFileNote().empty());
  ReadAll(files, kGreetingFirstPaletteFile, error);
  EXPECT_EQ(error, kDosFileNotFound);
  const std::string note = files.MissingFileNote();
  EXPECT_NE(note.find("\"\xC3\x9F\""), std::string::npos) << note;  // the host's name of E1h
  EXPECT_NE(note.find(std::filesystem::canonical(dataSet.path()).string()), std::string::npos) << note;
  EXPECT_EQ(note.find(scratch.path().string()), std::string::npos) << note;
}

TEST(DosFilesMissing, NoteNamesTheLastMissingFileAndTheCurrentDirectory) {
  TempDir dir;
  target::DosFiles files(dir.path());
  std::uint16_t error = 0;
  ReadAll(files, kOpeningLogoFile, error);
  ReadAll(files, kModuleFile, error);
  const std::string note = files.MissingFileNote();
  EXPECT_NE(note.find("\"DATA3\""), std::string::npos) << note;
  EXPECT_EQ(note.find("DATA1"), std::string::npos) << note;
  EXPECT_NE(note.find(std::filesystem::canonical(dir.path()).string()), std::string::npos) << note;
}

}  // namespace
