// PackBytes: its output unpacks to its input, pays where runs pay, and writes FEh as a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/packer.h"
#include "data/unpack.h"
#include "support/test_machine.h"

using testing_support::TestMachine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The parentheses matter: Bytes{count, value} would be a list of two elements.
Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// Both bounds are included: 0 and 255 give % 256, while FCh and FFh give % 4, so about one byte in
// four is FEh. The standard fixes the output of mt19937, so a seed yields the same bytes with
// every library.
Bytes RandomBytes(std::size_t size, std::uint32_t seed, std::uint8_t lowest, std::uint8_t highest) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(lowest + rng() % (highest - lowest + 1u));
  return out;
}

// Random runs of random lengths (1..600) over a few values, FEh and 1Ah among them.
Bytes RandomRuns(std::size_t runs, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Two neighbouring runs may draw the same value and merge, so a run in the result can be longer
  // than 600.
  const std::uint8_t values[] = {0x00, 0x1A, 0xFE, 0xFF, 0x01, 0x80};
  Bytes out;
  for (std::size_t r = 0; r < runs; ++r) out.insert(out.end(), 1 + rng() % 600, values[rng() % 6]);
  return out;
}

Bytes UnpackInMachine(const Bytes& packed) {
  TestMachine t;
  t.dir().Write("IN", packed);
  // This is EXPECT and not ASSERT because ASSERT returns without a value, which a function
  // returning Bytes does not allow.
  EXPECT_EQ(t.Run([] { UnpackFile("IN", "OUT"); }), -1);
  return t.dir().Read("OUT");
}

struct RoundTrip {
  const char* what;
  Bytes plain;
};

class PackRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Packs in the test process and unpacks in the machine, so the two sides meet only through the
// packed bytes. A fault shared by both could still pass here, which is why PackForm checks exact
// bytes.
TEST_P(PackRoundTrip, UnpackingThePackedFormGivesTheInputBack) {
  const Bytes& plain = GetParam().plain;
  const Bytes packed = PackBytes(plain);
  EXPECT_EQ(UnpackInMachine(packed), plain) << GetParam().what;
  // Literals cost a byte each, FEh at most three, runs less than their length; plus the
  // three bytes that stand for an empty file.
  const auto markers = static_cast<std::size_t>(std::count(plain.begin(), plain.end(), 0xFE));
  // The alternating case comes close to the limit: 2001 FEh at three bytes each and 2000 literals
  // make 8003 bytes, against a limit of 4001 + 4002 + 3 = 8006.
  EXPECT_LE(packed.size(), plain.size() + 2 * markers + 3) << GetParam().what;
}

// The second pass starts at 0 after 255, so no two neighbours are equal and nothing but the two
// lone FEh needs a run.
Bytes AllValuesTwice() {
  Bytes out;
  for (int pass = 0; pass < 2; ++pass)
    for (int b = 0; b < 256; ++b) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Each FEh is packed as FE 01 FE with a literal FFh behind it. An unpacker that took the value
// byte for a new marker would read that FFh as a count.
Bytes AlternatingMarkers(std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = i % 2 ? 0xFF : 0xFE;
  return out;
}

// The lengths sit on the steps of the count: 254 is the last that fits one byte, 255 and 256 need
// two, 510 needs three. 76,500 is 300 * 255 and no longer fits 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackRoundTrip,
    testing::Values(RoundTrip{"empty", {}}, RoundTrip{"one 1Ah", {0x1A}}, RoundTrip{"one FEh", {0xFE}},
                    RoundTrip{"1Ah everywhere", Repeat(3, 0x1A)},
                    RoundTrip{"FEh FEh", {0xFE, 0xFE}},
                    RoundTrip{"run of 254", Repeat(254, 0x11)}, RoundTrip{"run of 255", Repeat(255, 0x11)},
                    RoundTrip{"run of 256", Repeat(256, 0x11)}, RoundTrip{"run of 510", Repeat(510, 0xFF)},
                    RoundTrip{"FEh run of 76,500", Repeat(76500, 0xFE)},
                    RoundTrip{"a whole screen of one colour", Repeat(64000, 0x00)},
                    RoundTrip{"all values twice", AllValuesTwice()},
                    RoundTrip{"FEh and FFh alternating", AlternatingMarkers(4001)},
                    RoundTrip{"random bytes", RandomBytes(20000, 1, 0, 255)},
                    RoundTrip{"random FEh-heavy bytes", RandomBytes(20000, 2, 0xFC, 0xFF)},
                    RoundTrip{"random runs", RandomRuns(300, 3)},
                    RoundTrip{"random runs again", RandomRuns(300, 4)}));

struct PackedForm {
  const char* what;
  Bytes plain;
  Bytes packed;
};

class PackForm : public testing::TestWithParam<PackedForm> {};

TEST_P(PackForm, WritesTheShortestItems) {
  EXPECT_EQ(PackBytes(GetParam().plain), GetParam().packed) << GetParam().what;
}

// A run with a count up to 254 costs three bytes, so three equal bytes gain nothing and stay
// literal, while four save one. FEh is the exception: even a single one must be a run, as it would
// otherwise read as a marker.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackForm,
    testing::Values(PackedForm{"empty is a run of nothing", {}, {0xFE, 0x00, 0x00}},
                    PackedForm{"a lone FEh", {0x41, 0xFE, 0x42}, {0x41, 0xFE, 0x01, 0xFE, 0x42}},
                    PackedForm{"three equal bytes stay literal", Repeat(3, 0x07), Repeat(3, 0x07)},
                    PackedForm{"four equal bytes pay as a run", Repeat(4, 0x07), {0xFE, 0x04, 0x07}},
                    PackedForm{"254 fits one count byte", Repeat(254, 0x07), {0xFE, 0xFE, 0x07}},
                    PackedForm{"255 needs FFh 00h", Repeat(255, 0x07), {0xFE, 0xFF, 0x00, 0x07}},
                    PackedForm{"510 needs FFh FFh 00h", Repeat(510, 0x07), {0xFE, 0xFF, 0xFF, 0x00, 0x07}},
                    PackedForm{"1Ah is a plain literal", {0x1A, 0x00}, {0x1A, 0x00}}));

}  // namespace
