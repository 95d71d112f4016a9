/*
 * Draws the pictures, stretches them to 320x240 and writes them as PNG files, once each and once
 * side by side on a sheet, and cuts a square icon out of one of them. Both entry points draw
 * afresh and turn palette indices into colours through ToArgb, so nothing is shared between calls.
 * A failed write is reported on stderr and makes the result false, but the previews carry on with
 * the pictures that are left.
 */
#include "makedata/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "makedata/pictures/pictures.h"
#include "target/runner/png_writer.h"

namespace {

struct Shown {
  const char* file;  // named after the picture's data file
  Picture (*draw)();
};

constexpr Shown kPictures[] = {
    {"DATA1", DrawOpeningLogo},        {"DATA2", DrawOpeningPresents},
    {"1ST", DrawTitle},                {"Snow", DrawSnowVillage},
    {"ZEVIZ3", DrawFireplace},         {"Cop", DrawCopperScene},
    {"Zeviz4", DrawGreetingFirst},     {"Zeviz5", DrawGreetingSecond},
    {"Zeviz1", DrawSecretFirst},       {"Zeviz2", DrawSecretSecond},
};

constexpr int kWidth = 320, kHeight = 200;
// Shown as on the screen of the time: 320x200 pixels on a 4:3 tube.
constexpr int kShownHeight = 240;
constexpr int kColumns = 4, kGap = 8;

// Rounds to the nearest level: 63 gives 255, and 32 gives (8160 + 31) / 63 = 130.
std::uint32_t Level8(int sixBit) { return static_cast<std::uint32_t>((sixBit * 255 + 31) / 63); }

std::vector<std::uint32_t> ToArgb(const Picture& p) {
  std::vector<std::uint32_t> argb(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int c = p.pixels[i];
    // The mask keeps each palette value within 0..63, so that Level8 stays within a byte and no
    // channel spills into its neighbour.
    argb[i] = 0xFF000000u | Level8(p.palette[3 * c] & 63) << 16 | Level8(p.palette[3 * c + 1] & 63) << 8 |
              Level8(p.palette[3 * c + 2] & 63);
  }
  return argb;
}

}  // namespace

bool WritePreviews(const std::filesystem::path& dir) {
  std::error_code ec;
  // With ec this does not throw; a directory that could not be made shows as failed writes below.
  std::filesystem::create_directories(dir, ec);
  constexpr int count = sizeof kPictures / sizeof kPictures[0];
  // Rounded up, so that a last row that is not full counts too: (10 + 3) / 4 = 3.
  constexpr int rows = (count + kColumns - 1) / kColumns;
  // One gap more than there are columns or rows gives a border all round: 1320 by 752 pixels.
  const int sheetWidth = kColumns * kWidth + (kColumns + 1) * kGap;
  const int sheetHeight = rows * kShownHeight + (rows + 1) * kGap;
  std::vector<std::uint32_t> sheet(static_cast<std::size_t>(sheetWidth) * sheetHeight, 0xFF101018u);
  bool ok = true;
  for (int n = 0; n < count; ++n) {
    const std::vector<std::uint32_t> shown =
        target::ScaleImage(ToArgb(kPictures[n].draw()), kWidth, kHeight, kWidth, kShownHeight);
    const std::string path = (dir / (std::string(kPictures[n].file) + ".png")).string();
    if (!target::WritePng(path, kWidth, kShownHeight, shown)) {
      std::fprintf(stderr, "makedata: cannot write %s\n", path.c_str());
      ok = false;
    }
    // Picture 5 lands in column 1 of row 1, at left 8 + 328 = 336 and top 8 + 248 = 256.
    const int left = kGap + (n % kColumns) * (kWidth + kGap);
    const int top = kGap + (n / kColumns) * (kShownHeight + kGap);
    for (int y = 0; y < kShownHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        sheet[static_cast<std::size_t>(top + y) * sheetWidth + left + x] = shown[y * kWidth + x];
  }
  const std::string sheetPath = (dir / "contact-sheet.png").string();
  if (!target::WritePng(sheetPath, sheetWidth, sheetHeight, sheet)) {
    std::fprintf(stderr, "makedata: cannot write %s\n", sheetPath.c_str());
    ok = false;
  }
  return ok;
}

bool WriteIcon(const std::filesystem::path& file) {
  // The tree of the opening's second picture: its shape is drawn in colours 8 and up, the text
  // beside it in 1 to 7.
  const Picture presents = DrawOpeningPresents();
  // The box starts inside out, so that the first matching pixel sets all four edges; right is
  // still -1 if there was none.
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (presents.pixels[static_cast<std::size_t>(y) * kWidth + x] >= 8) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return false;
  // A square as the screen shows it (rows 1.2 times as tall as columns are wide) around the
  // tree, on black, box-filtered from 4x4 samples per icon pixel.
  constexpr double kRowAspect = static_cast<double>(kShownHeight) / kHeight;
  constexpr int kSamples = 4;
  // The edges are inclusive, hence the + 1. Columns 100..199 and rows 50..149 give the centre
  // (150, 120) and the side 1.08 * 120 = 129.6, in screen units.
  const double centreX = (left + right + 1) / 2.0, centreY = (top + bottom + 1) / 2.0 * kRowAspect;
  const double side = 1.08 * std::max<double>(right + 1 - left, (bottom + 1 - top) * kRowAspect);
  const std::vector<std::uint32_t> argb = ToArgb(presents);
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(kIconSize) * kIconSize);
  for (int v = 0; v < kIconSize; ++v)
    for (int u = 0; u < kIconSize; ++u) {
      std::uint32_t sum[3] = {0, 0, 0};
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const double sx = centreX + ((u + (i + 0.5) / kSamples) / kIconSize - 0.5) * side;
          // The square is laid out in screen units; the division brings the height back to picture
          // rows.
          const double sy = (centreY + ((v + (j + 0.5) / kSamples) / kIconSize - 0.5) * side) / kRowAspect;
          // A plain cast would turn -0.5 into 0 and repeat the picture's edge outside it.
          const int x = static_cast<int>(std::floor(sx)), y = static_cast<int>(std::floor(sy));
          if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;  // black beyond the picture
          const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
          if (presents.pixels[at] < 8) continue;  // the text beside the tree stays out
          const std::uint32_t c = argb[at];
          sum[0] += c >> 16 & 0xFF, sum[1] += c >> 8 & 0xFF, sum[2] += c & 0xFF;
        }
      // Skipped samples still count in the divisor, so edges fade to black: 8 of 16 samples at 255
      // give (2040 + 8) / 16 = 128.
      constexpr std::uint32_t n = kSamples * kSamples;
      icon[static_cast<std::size_t>(v) * kIconSize + u] =
          0xFF000000u | (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
    }
  if (target::WritePng(file.string(), kIconSize, kIconSize, icon)) return true;
  std::fprintf(stderr, "makedata: cannot write %s\n", file.c_str());
  return false;
}
