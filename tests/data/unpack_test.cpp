// UnpackFile on the headless machine: the packed format, its edge cases and its failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/unpack.h"
#include "support/test_machine.h"

using testing_support::TestMachine;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// Taking a list of Bytes lets callers mix brace lists such as {0x41} with the results of Repeat.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes `packed` as "IN", unpacks it into "OUT" and returns what "OUT" holds.
Bytes UnpackInMachine(const Bytes& packed) {
  // Each call has its own machine and directory, so no "OUT" of an earlier case can be mistaken
  // for this result.
  TestMachine t;
  t.dir().Write("IN", packed);
  EXPECT_EQ(t.Run([] { UnpackFile("IN", "OUT"); }), -1);
  return t.dir().Read("OUT");
}

TEST(UnpackFile, WorkedExampleExpandsTwelveBytesTo307) {
  // Item by item: 41h is a literal; FE 04 00 gives four zeros; FE 01 FE gives one FEh; FE FF 2D 07
  // gives 255 + 45 = 300 times 07h; 1Ah is a literal. Together that is 1 + 4 + 1 + 300 + 1 = 307
  // bytes.
  const Bytes packed = {0x41, 0xFE, 0x04, 0x00, 0xFE, 0x01, 0xFE, 0xFE, 0xFF, 0x2D, 0x07, 0x1A};
  const Bytes expected = Join({{0x41}, Repeat(4, 0x00), {0xFE}, Repeat(300, 0x07), {0x1A}});
  const Bytes got = UnpackInMachine(packed);
  EXPECT_EQ(got.size(), 307u);
  EXPECT_EQ(got, expected);
}

// Unlike the packer's table, these rows also hold input that PackBytes would not write, such as
// files that end in the middle of an item.
struct EdgeCase {
  const char* what;
  Bytes packed;
  Bytes plain;
};

class UnpackEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(UnpackEdge, ExpandsAsTheFormatSays) {
  EXPECT_EQ(UnpackInMachine(GetParam().packed), GetParam().plain) << GetParam().what;
}

// Reads past the end deliver 1Ah, which explains the truncated rows: after a trailing FEh both the
// count (1Ah = 26) and the value are 1Ah, and after FE FF the count is 255 + 26 = 281. The first
// row is why PackBytes writes FE 00 00 for empty input. The 76,500 row would shrink to 10,964
// bytes if the count were kept in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackEdge,
    testing::Values(
        EdgeCase{"empty file: one item is read anyway, past the end", {}, {0x1A}},
        EdgeCase{"count 0 expands to nothing", {0xFE, 0x00, 0x55}, {}},
        EdgeCase{"count 0 consumes exactly three bytes", {0xFE, 0x00, 0x55, 0x41}, {0x41}},
        EdgeCase{"FFh 00h is a count of 255", {0xFE, 0xFF, 0x00, 0x55}, Repeat(255, 0x55)},
        EdgeCase{"FFh 01h is a count of 256", {0xFE, 0xFF, 0x01, 0x55}, Repeat(256, 0x55)},
        EdgeCase{"FEh as a count byte is 254", {0xFE, 0xFE, 0x55}, Repeat(254, 0x55)},
        EdgeCase{"FFh FFh 00h is a count of 510", {0xFE, 0xFF, 0xFF, 0x00, 0x33}, Repeat(510, 0x33)},
        EdgeCase{"a count above 65535 (300 x FFh)", Join({{0xFE}, Repeat(300, 0xFF), {0x00, 0x77}}),
                 Repeat(76500, 0x77)},
        EdgeCase{"1Ah is an ordinary literal", {0x41, 0x1A, 0x42, 0x1A}, {0x41, 0x1A, 0x42, 0x1A}},
        EdgeCase{"a trailing marker makes 26 x 1Ah", {0x41, 0xFE}, Join({{0x41}, Repeat(26, 0x1A)})},
        EdgeCase{"ending after a count byte repeats 1Ah count times", {0xFE, 0x05},
                 Repeat(5, 0x1A)},
        EdgeCase{"ending after FFh adds 1Ah to the count", {0xFE, 0xFF}, Repeat(255 + 26, 0x1A)},
        EdgeCase{"every literal but FEh passes through",
                 [] {
                   Bytes all;
                   // The counter is an int because a byte could never reach 256 and the loop would
                   // not end.
                   for (int b = 0; b < 256; ++b)
                     if (b != 0xFE) all.push_back(static_cast<std::uint8_t>(b));
                   return all;
                 }(),
                 [] {
                   Bytes all;
                   for (int b = 0; b < 256; ++b)
                     if (b != 0xFE) all.push_back(static_cast<std::uint8_t>(b));
                   return all;
                 }()}));

TEST(UnpackFile, RewriteReplacesLongerContentUnderAnySpelling) {
  TestMachine t;
  // The old content is longer than the new, so without emptying the file first 4997 old bytes
  // would remain behind the three new ones.
  t.dir().Write("picture.dat", Repeat(5000, 0x99));
  t.dir().Write("SMALL", {0x01, 0x02, 0x03});
  EXPECT_EQ(t.Run([] { UnpackFile("SMALL", "Picture.Dat"); }), -1);
  // One file: the existing spelling was reused and emptied first.
  EXPECT_EQ(t.dir().Read("picture.dat"), (Bytes{0x01, 0x02, 0x03}));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(t.dir().path()))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted before comparing. Capitals sort
  // before small letters, which puts "SMALL" first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SMALL", "picture.dat"}));
}

TEST(UnpackFile, TracesTheNamesAsPassed) {
  TestMachine t;
  t.dir().Write("DATA1", {0x10});
  // "data1" opens the file stored as "DATA1", yet the trace must keep the caller's spelling and
  // not the one found on disk.
  EXPECT_EQ(t.Run([] { UnpackFile("data1", "Picture.Dat"); }), -1);
  EXPECT_EQ(t.TraceCalls("UnpackFile"), std::vector<std::string>{"UnpackFile \"data1\" \"Picture.Dat\""});
}

TEST(UnpackFile, LargePictureTakesFewFileCalls) {
  // A 64,000-byte picture through 512-byte buffers: about 250 calls of 100 us, not 64,000.
  TestMachine t;
  Bytes packed;
  // The values run from 0 to 250 and so stay below FEh. Every byte is a literal, and the packed
  // file equals its unpacked form.
  for (int i = 0; i < 64000; ++i) packed.push_back(static_cast<std::uint8_t>(i % 251 == 0xFE ? 1 : i % 251));
  t.dir().Write("IN", packed);
  // The time comes from the machine's own clock. Each file needs 64,000 / 512 = 125 full buffers,
  // which makes the 250 transfers, whereas one call per byte would cost at least 6.4 seconds.
  const auto before = t.machine().nowMicroseconds();
  EXPECT_EQ(t.Run([] { UnpackFile("IN", "OUT"); }), -1);
  const auto spentUs = t.machine().nowMicroseconds() - before;
  EXPECT_EQ(t.dir().Read("OUT"), packed);
  // 128,000 bytes moved at 0.1 us each plus at most 300 operations of 100 us.
  EXPECT_LT(spentUs, 12800 + 300 * 100);
}

// There is no call member here, since every row runs the same UnpackFile("IN", "OUT") and differs
// only in the files it finds.
struct FailureCase {
  const char* what;
  std::uint16_t error;
  void (*prepare)(TestMachine&);
};

class UnpackFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(UnpackFailure, EndsWithTheOperationsErrorNumber) {
  TestMachine t;
  GetParam().prepare(t);
  EXPECT_EQ(t.Run([] { UnpackFile("IN", "OUT"); }), GetParam().error) << GetParam().what;
  // back() on an empty vector is undefined, so the test must stop here if nothing was printed.
  ASSERT_FALSE(t.consoleLines.empty());
  char expected[32];
  std::snprintf(expected, sizeof expected, "Runtime error %03u at ", GetParam().error);
  // rfind with position 0 can match only at the start, which makes this a prefix test. The address
  // after "at" is left open.
  EXPECT_EQ(t.consoleLines.back().rfind(expected, 0), 0u) << t.consoleLines.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackFailure,
    testing::Values(
        FailureCase{"packed file missing", 2, [](TestMachine&) {}},
        FailureCase{"read-only output", 5,
                    [](TestMachine& t) {
                      t.dir().Write("IN", {0x41});
                      // The file is stored in small letters although the call names "OUT", so the
                      // row also needs the existing spelling to be found before the permission can
                      // matter.
                      t.dir().Write("out", {0x00});
                      std::filesystem::permissions(t.dir().path() / "out",
                                                   std::filesystem::perms::owner_write,
                                                   std::filesystem::perm_options::remove);
                    }},
        FailureCase{"disk full", 101, [](TestMachine& t) {
                      // Seven FFh and a 00h make a count of 7 * 255 = 1785, well above the 1000
                      // bytes of space allowed below.
                      t.dir().Write("IN", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x42});
                      t.machine().files().LimitFreeSpace(1000);
                    }}));

TEST(UnpackFile, DiskFullKeepsWhatWasWritten) {
  TestMachine t;
  t.dir().Write("IN", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x42});
  t.machine().files().LimitFreeSpace(1000);
  EXPECT_EQ(t.Run([] { UnpackFile("IN", "OUT"); }), 101);
  // 1000 is not a multiple of the 512-byte buffer, so the write that hits the limit must still
  // store the part that fits: 512 + 488 bytes.
  EXPECT_EQ(t.dir().Read("OUT"), Repeat(1000, 0x42));
}

// Cut to a signed 32-bit number, the first three sizes become negative, but 2^32 + 10 becomes 10
// and would pass for a tiny file. A check for a negative size alone would miss it.
TEST(UnpackFile, PackedFileOfTwoGibibytesOrMoreIsRefusedBeforeTheOutputIsCreated) {
  // The budget is a signed 32-bit count; these sizes overflowed it. Sparse files: no disk used.
  for (const off_t size : {off_t{1} << 31, (off_t{1} << 31) + 1, off_t{3} << 30, (off_t{1} << 32) + 10}) {
    SCOPED_TRACE(size);
    TestMachine t;
    // The file is made with the host's own calls because ftruncate can set the length without
    // writing any data. It is created as "IN", the spelling the call uses.
    const int fd = ::open((t.dir().path() / "IN").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    EXPECT_EQ(t.Run([] { UnpackFile("IN", "OUT"); }), 5);
    ASSERT_FALSE(t.consoleLines.empty());
    EXPECT_EQ(t.consoleLines.back(), "Runtime error 005 at 0020:0020.");
    EXPECT_FALSE(t.dir().Exists("OUT"));
  }
}

}  // namespace
