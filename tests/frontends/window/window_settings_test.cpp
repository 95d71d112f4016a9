// The window's own settings without a display: the sound keys and what they leave to keep,
// the volume's scaling, the sharp scaler's taps and the hint's lines.
#ifdef XMAS93_HAVE_WINDOW
#include <gtest/gtest.h>

#include <algorithm>

#include "target/frontends/window/key_hint.h"
#include "target/frontends/window/sharp_scaler.h"
#include "target/frontends/window/window_settings.h"

namespace {

using target::SoundKey;

TEST(WindowSound, KeysMoveTheVolumeInStepsWithinItsRangeAndToggleMute) {
  const struct {
    int volume;
    bool muted;
    std::vector<SoundKey> keys;
    int volumeAfter;
    bool mutedAfter;
    const char* lastLine;
  } cases[] = {
      {100, false, {SoundKey::kVolumeUp}, 100, false, "volume 100 %"},
      {100, false, {SoundKey::kVolumeDown, SoundKey::kVolumeDown}, 80, false, "volume 80 %"},
      {5, false, {SoundKey::kVolumeDown}, 0, false, "volume 0 %"},
      {95, false, {SoundKey::kVolumeUp}, 100, false, "volume 100 %"},
      {50, false, {SoundKey::kMute}, 50, true, "sound muted"},
      {50, true, {SoundKey::kMute}, 50, false, "sound on"},
      {50, true, {SoundKey::kVolumeUp}, 60, true, "volume 60 % (muted)"},
  };
  for (const auto& c : cases) {
    target::WindowSound sound(c.volume, c.muted);
    std::string line;
    for (const SoundKey key : c.keys) line = sound.Press(key);
    EXPECT_EQ(sound.volume(), c.volumeAfter) << c.volume;
    EXPECT_EQ(sound.muted(), c.mutedAfter) << c.volume;
    EXPECT_EQ(line, c.lastLine);
  }
}

TEST(WindowSound, OnlyWhatTheKeysChangedIsKept) {
  target::WindowSound sound(70, false);
  EXPECT_TRUE(sound.Changes().empty());
  sound.Press(SoundKey::kVolumeUp);
  sound.Press(SoundKey::kVolumeDown);  // back where it started: nothing to keep
  EXPECT_TRUE(sound.Changes().empty());
  sound.Press(SoundKey::kMute);
  sound.Press(SoundKey::kVolumeDown);
  EXPECT_EQ(sound.Changes(), (std::map<std::string, std::string>{{"mute", "yes"}, {"volume", "60"}}));
}

TEST(WindowSound, VolumeScalesEverySampleTowardZero) {
  const struct {
    int percent;
    std::vector<std::int16_t> in, out;
  } cases[] = {{100, {32767, -32768, 5}, {32767, -32768, 5}},
               {50, {32767, -32768, 5, -5}, {16383, -16384, 2, -2}},
               {0, {32767, -32768, 1}, {0, 0, 0}}};
  for (auto c : cases) {
    target::ScaleByVolume(c.in.data(), c.in.size(), c.percent);
    EXPECT_EQ(c.in, c.out) << c.percent;
  }
}

TEST(SharpScaling, NearestTapsShowEveryNativePixelAsAWholeBlock) {
  // 320 columns into 1280: each native column four output columns, no blend.
  const auto taps = target::SharpScaler::NearestTaps(320, 1280);
  ASSERT_EQ(taps.size(), 1280u);
  for (std::size_t o = 0; o < taps.size(); ++o) {
    EXPECT_EQ(taps[o].first, static_cast<int>(o / 4)) << o;
    EXPECT_EQ(taps[o].weight, 0u) << o;
  }
  // 200 lines into 720 (a 3.6 factor): blocks of 3 and 4 lines, in order, covering all 200.
  const auto rows = target::SharpScaler::NearestTaps(200, 720);
  EXPECT_EQ(rows.front().first, 0);
  EXPECT_EQ(rows.back().first, 199);
  for (std::size_t o = 1; o < rows.size(); ++o) EXPECT_LE(rows[o].first - rows[o - 1].first, 1) << o;
  EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const auto& t) { return t.weight == 0; }));
}

TEST(KeyHint, BreaksAtTheDotsOnlyWhereTheLineWouldNotFit) {
  const std::string text = "one \xFA two \xFA three";
  const struct {
    int maxWidth;
    std::vector<std::string> lines;
  } cases[] = {{1000, {text}},
               {8 * 9 + 8, {"one \xFA two", "three"}},  // "one · two" is 9 glyphs, plus the padding
               {40, {"one", "two", "three"}}};          // "three" alone is wider: a line anyway
  for (const auto& c : cases) EXPECT_EQ(target::HintLines(text, 1, c.maxWidth), c.lines) << c.maxWidth;
  const auto image = target::RenderHint(text, 2, 1000);
  EXPECT_EQ(image.width, (17 * 8 + 8) * 2);
  EXPECT_EQ(image.height, (16 + 8) * 2);
  EXPECT_TRUE(std::count(image.argb.begin(), image.argb.end(), 0xFFFFFFFFu) > 0);  // some text is drawn
}

}  // namespace
#endif  // XMAS93_HAVE_WINDOW
