// The data set as makedata writes it: the same bytes every run, and every packed picture and
// palette unpacks through the show's own UnpackFile to the size its loader reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/unpack.h"
#include "makedata/dataset.h"
#include "support/test_machine.h"
#include "target/services/dos_files.h"

using testing_support::TestMachine;

namespace {

TEST(DataSet, TwoBuildsGiveTheSameBytes) {
  const std::vector<DataFile> first = BuildDataSet();
  const std::vector<DataFile> second = BuildDataSet();
  // The loop indexes both sets with one counter, so unequal sizes have to stop the test here.
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, second[i].name);
    // Comparing inside EXPECT_TRUE makes a failure name the file instead of printing byte values.
    EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].name;
  }
}

// The plain size also selects the extra checks: 64000 is a 320 by 200 picture, 768 a palette of
// 256 entries with three levels each.
struct PackedFile {
  const char* name;
  std::size_t plainSize;
};

class PackedDataFile : public testing::TestWithParam<PackedFile> {};

TEST_P(PackedDataFile, UnpacksToTheSizeItsLoaderReads) {
  const std::vector<DataFile> set = BuildDataSet();
  // Points into set, which therefore has to stay alive and unchanged until the test ends.
  const DataFile* file = nullptr;
  for (const DataFile& f : set)
    if (f.name == GetParam().name) file = &f;
  ASSERT_NE(file, nullptr) << GetParam().name;
  TestMachine t;
  // The packed file is stored under the name HostName gives, while UnpackFile is passed the data
  // set's own spelling.
  t.dir().Write(target::DosFiles::HostName(file->name), file->bytes);
  EXPECT_EQ(t.Run([&] { UnpackFile(file->name, "Picture.Dat"); }), -1);
  const std::vector<std::uint8_t> plain = t.dir().Read("Picture.Dat");
  EXPECT_EQ(plain.size(), GetParam().plainSize) << GetParam().name;
  // DAC levels have six bits, so a palette byte above 63 would be no valid level.
  if (GetParam().plainSize == 768) {
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_LE(plain[i], 63) << GetParam().name << " byte " << i;
  }
  // Packing has to pay on pictures drawn with large flat areas.
  if (GetParam().plainSize == 64000) {
    EXPECT_LT(file->bytes.size(), 64000u) << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PackedDataFile,
                         testing::Values(PackedFile{"DATA1", 64000}, PackedFile{"DATA2", 64000},
                                         PackedFile{"1ST.DAT", 64000}, PackedFile{"1ST.PAL", 768},
                                         PackedFile{"Snow.dat", 64000}, PackedFile{"Snow.pal", 768},
                                         PackedFile{"ZEVIZ3.Dat", 64000}, PackedFile{"ZEVIZ3.Pal", 768}));

TEST(DataSet, HoldsEveryFileTheShowReadsUnderItsSpellingAndNoOther) {
  // Both lists are sorted because only their contents matter, not their order. A missing, extra,
  // doubled or differently spelled name makes them unequal.
  std::vector<std::string> built, listed(kDataSetFiles.begin(), kDataSetFiles.end());
  for (const DataFile& f : BuildDataSet()) built.push_back(f.name);
  std::sort(built.begin(), built.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(built, listed);
}

// The comparison above would still pass if these names were added to both the list and the data
// set; this test would not.
TEST(DataSet, OpeningPicturesComeWithoutPaletteFiles) {
  for (const DataFile& f : BuildDataSet()) {
    EXPECT_NE(f.name, "DATA1.PAL");
    EXPECT_NE(f.name, "DATA2.PAL");
  }
}

}  // namespace
