// The wave the copper bars ride: checked entries and the whole table against the sine.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/wave_table.h"

namespace {

struct WaveCase {
  int first, last;
  std::vector<int> values;  // one per entry, or one value for the whole range
};

TEST(WaveTable, CheckedEntriesHoldTheirListedValues) {
  ComputeWaveTable();
  const WaveCase cases[] = {
      {0, 9, {2, 4, 6, 8, 10, 12, 14, 16, 18, 19}},
      {35, 41, {50}},
      {114, 120, {-50}},
      {157, 157, {2}},
      {400, 400, {-16}},
  };
  for (const auto& c : cases)
    for (int i = c.first; i <= c.last; ++i) {
      const int expected = c.values.size() == 1 ? c.values[0] : c.values[static_cast<std::size_t>(i - c.first)];
      EXPECT_EQ(WaveTable[i], expected) << "entry " << i;
    }
}

TEST(WaveTable, EveryEntryIsFiftySineOfItsAngleRounded) {
  ComputeWaveTable();
  for (int i = 0; i < kWaveEntries; ++i) {
    const double exact = 50.0 * std::sin(0.04 * (i + 1));
    EXPECT_EQ(WaveTable[i], static_cast<int>(std::floor(exact + 0.5))) << "entry " << i;
    EXPECT_GE(WaveTable[i], -50);
    EXPECT_LE(WaveTable[i], 50);
  }
}

}  // namespace
