#include "makedata/preview.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "makedata/pictures/pictures.h"
#include "target/png_writer.h"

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

std::uint32_t Level8(int sixBit) { return static_cast<std::uint32_t>((sixBit * 255 + 31) / 63); }

std::vector<std::uint32_t> ToArgb(const Picture& p) {
  std::vector<std::uint32_t> argb(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int c = p.pixels[i];
    argb[i] = 0xFF000000u | Level8(p.palette[3 * c] & 63) << 16 | Level8(p.palette[3 * c + 1] & 63) << 8 |
              Level8(p.palette[3 * c + 2] & 63);
  }
  return argb;
}

}  // namespace

bool WritePreviews(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  constexpr int count = sizeof kPictures / sizeof kPictures[0];
  constexpr int rows = (count + kColumns - 1) / kColumns;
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
