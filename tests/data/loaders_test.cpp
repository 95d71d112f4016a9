// LoadPicture, LoadPalette and DeleteFile on the headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/packer.h"
#include "data/pictures.h"
#include "data/unpack.h"
#include "display/display.h"
#include "support/test_machine.h"

using testing_support::TestMachine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is (i * 31 + seed) % 256, so Pattern(1000, 3) starts 3, 34, 65. Because 31 is odd,
// neighbouring bytes differ and a value returns only after 256 positions, which makes data shifted
// by a byte or two show up in a comparison.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((i * 31 + seed) % 256);
  return out;
}

// Takes away the owner's write bit and leaves the other permissions alone. The file must already
// exist under exactly this spelling, because std::filesystem::permissions throws for a path it
// cannot find.
void MakeReadOnly(const TestMachine& t, const std::string& name) {
  std::filesystem::permissions(t.dir().path() / name, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
}

TEST(LoadPicture, LongerFileLoadsOnlyItsFirst64000Bytes) {
  TestMachine t;
  // The extra byte at index 64000 has the value 7, since 64000 is a multiple of 256 and leaves
  // just the seed. That differs from the C3h guard below, so an overrun by one byte would be
  // noticed.
  const Bytes file = Pattern(64001, 7);
  t.dir().Write("Picture.Dat", file);
  FrameBuffer[64000] = 0xC3;
  // Run gives -1 when the call finishes without a runtime error, and the error number otherwise.
  EXPECT_EQ(t.Run([] { LoadPicture("Picture.Dat"); }), -1);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 64000, FrameBuffer));
  EXPECT_EQ(FrameBuffer[64000], 0xC3) << "byte 64000 of the file must not reach the hidden area";
  EXPECT_EQ(t.TraceCalls("LoadPicture"), std::vector<std::string>{"LoadPicture \"Picture.Dat\""});
}

TEST(LoadPicture, ShortFileEndsWith100AfterItsBytesReachedTheScreen) {
  TestMachine t;
  const Bytes file = Pattern(1000, 3);
  t.dir().Write("Picture.Dat", file);
  std::fill(FrameBuffer, FrameBuffer + 64000, 0xEE);
  // The read delivers its 1000 bytes before the short count is turned into error 100, so the new
  // picture start and the old EEh bytes behind it are both visible.
  EXPECT_EQ(t.Run([] { LoadPicture("Picture.Dat"); }), 100);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), FrameBuffer));
  EXPECT_EQ(FrameBuffer[1000], 0xEE);
}

TEST(LoadPalette, BytesAboveSixBitsStayInWorkPaletteAndShowMasked) {
  TestMachine t;
  Bytes file = Pattern(768, 11);
  for (auto& b : file) b &= 63;
  // This has to follow the masking loop, which would turn 70 into 6. The index is 3 * 9 + 1 = 28.
  file[3 * 9 + 1] = 70;  // entry 9, green
  t.dir().Write("Picture.Pal", file);
  EXPECT_EQ(t.Run([] { LoadPalette("Picture.Pal"); }), -1);
  EXPECT_EQ(WorkPalette[3 * 9 + 1], 70);
  // The DAC keeps six bits of a component: 70 & 63 = 6.
  EXPECT_EQ(t.machine().vga().dac()[3 * 9 + 1], 6);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), WorkPalette));
  // The trace shows the arguments before masking. Entry 9 must read "SetColor 9 16 70 14", with
  // the 70 still whole.
  const auto colours = t.TraceCalls("SetColor");
  ASSERT_EQ(colours.size(), 256u);
  for (unsigned i = 0; i < 256; ++i) {
    EXPECT_EQ(colours[i], "SetColor " + std::to_string(i) + " " + std::to_string(file[3 * i]) + " " +
                              std::to_string(file[3 * i + 1]) + " " + std::to_string(file[3 * i + 2]));
  }
}

TEST(LoadPalette, ShortFileChangesNoEntryButWorkPaletteHoldsWhatWasRead) {
  TestMachine t;
  const Bytes file = Pattern(767, 5);
  t.dir().Write("Picture.Pal", file);
  std::fill(WorkPalette, WorkPalette + 768, 0xAA);
  // Plain auto makes a copy here. A reference would follow the live DAC and the later comparison
  // could not fail.
  const auto dacBefore = t.machine().vga().dac();
  EXPECT_EQ(t.Run([] { LoadPalette("Picture.Pal"); }), 100);
  // One missing byte, the blue of entry 255, is enough to hold back all 256 entries: the length is
  // checked before the first SetColor.
  EXPECT_TRUE(t.TraceCalls("SetColor").empty());
  EXPECT_EQ(t.machine().vga().dac(), dacBefore);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), WorkPalette));
  EXPECT_EQ(WorkPalette[767], 0xAA);
}

TEST(LoadPalette, LowerCaseNameReadsWhatUnpackingWroteUnderTheOtherSpelling) {
  TestMachine t;
  const Bytes palette = Pattern(768, 1);
  Bytes masked = palette;
  for (auto& b : masked) b &= 63;
  t.dir().Write("Snow.pal", PackBytes(masked));
  EXPECT_EQ(t.Run([] {
    // Unpacking must come first, as it creates the file that LoadPalette then opens with a small
    // "p" in the extension.
    UnpackFile(kSnowPaletteFile, kPaletteTemp);
    LoadPalette("Picture.pal");
  }), -1);
  EXPECT_TRUE(std::equal(masked.begin(), masked.end(), WorkPalette));
}

// One row of the table. The two members are plain function pointers, so the lambdas given for them
// cannot capture anything; prepare gets the machine as its argument instead.
struct FailureCase {
  const char* what;
  std::uint16_t error;
  void (*prepare)(TestMachine&);
  void (*call)();
};

class LoaderFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(LoaderFailure, EndsWithTheOperationsErrorNumber) {
  TestMachine t;
  // The files are set up outside Run, so an error number can come only from the call under test.
  GetParam().prepare(t);
  EXPECT_EQ(t.Run(GetParam().call), GetParam().error) << GetParam().what;
}

// The rows fall into three groups: 2 for a file that is not there, 100 for a read that gets fewer
// bytes than it needs, and 5 for a file whose write permission is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderFailure,
    testing::Values(
        FailureCase{"picture missing", 2, [](TestMachine&) {}, [] { LoadPicture("Picture.Dat"); }},
        FailureCase{"palette missing", 2, [](TestMachine&) {}, [] { LoadPalette("Picture.Pal"); }},
        FailureCase{"delete of a missing file", 2, [](TestMachine&) {}, [] { DeleteFile("Picture.Pal"); }},
        FailureCase{"empty picture", 100, [](TestMachine& t) { t.dir().Write("Picture.Dat", {}); },
                    [] { LoadPicture("Picture.Dat"); }},
        FailureCase{"picture one byte short", 100,
                    [](TestMachine& t) { t.dir().Write("Picture.Dat", Bytes(63999, 1)); },
                    [] { LoadPicture("Picture.Dat"); }},
        FailureCase{"palette one byte short", 100,
                    [](TestMachine& t) { t.dir().Write("Picture.Pal", Bytes(767, 1)); },
                    [] { LoadPalette("Picture.Pal"); }},
        FailureCase{"delete of a read-only temporary file", 5,
                    [](TestMachine& t) {
                      t.dir().Write("Picture2.Dat", Bytes(10, 1));
                      // On a POSIX host, removing a file asks for write permission on the
                      // directory, not on the file. Error 5 therefore depends on the machine
                      // applying its own rule.
                      MakeReadOnly(t, "Picture2.Dat");
                    },
                    [] { DeleteFile(kPicture2Temp); }},
        FailureCase{"unpacking into a read-only temporary file", 5,
                    [](TestMachine& t) {
                      // A single literal is a valid packed file. Without it the call would stop
                      // with 2 for the missing input and never reach the read-only output.
                      t.dir().Write("DATA1", {0x01});
                      t.dir().Write("Picture.Dat", Bytes(10, 1));
                      MakeReadOnly(t, "Picture.Dat");
                    },
                    [] { UnpackFile(kOpeningLogoFile, kPictureTemp); }}));

TEST(DeleteFile, RemovesTheTemporaryFilesWhateverTheirSpelling) {
  TestMachine t;
  t.dir().Write("Picture.Dat", {1});
  t.dir().Write("PICTURE2.DAT", {2});
  t.dir().Write("picture.pal", {3});
  EXPECT_EQ(t.Run([] {
    DeleteFile(kPictureTemp);
    DeleteFile(kPicture2Temp);
    DeleteFile(kPaletteTemp);
  }), -1);
  // The three names on disk are spelled differently from one another, and an empty directory
  // proves that each was matched without regard to case.
  EXPECT_TRUE(std::filesystem::is_empty(t.dir().path()));
  EXPECT_EQ(t.TraceCalls("DeleteFile"),
            (std::vector<std::string>{"DeleteFile \"Picture.Dat\"", "DeleteFile \"Picture2.Dat\"",
                                      "DeleteFile \"Picture.Pal\""}));
}

}  // namespace
