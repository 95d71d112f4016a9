// Build-time converter: PSF console fonts with a Unicode table -> their 256 CP437 glyphs as one
// C++ source file, an array kCp437Font8xH for each font of height H: 8x16 for the text mode
// (the scan-out adds the ninth column), 8x8 for the teletype on the graphics screen.
//   fontconv FONT.psf[.gz]... OUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The Unicode code point of each CP437 byte (0x00..0x1F as the IBM graphic symbols).
constexpr std::uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020,
    0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B,
    0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036,
    0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041,
    0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C,
    0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062,
    0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D,
    0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078,
    0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1,
    0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568,
    0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5,
    0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1,
    0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F,
    0x00B2, 0x25A0, 0x00A0};

std::vector<std::uint8_t> ReadAll(const char* path) {
  std::vector<std::uint8_t> data;
  gzFile f = gzopen(path, "rb");
  if (!f) return data;
  std::uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  return data;
}

// Decodes one UTF-8 sequence at p; advances p.
std::uint32_t Utf8(const std::vector<std::uint8_t>& d, std::size_t& p) {
  const std::uint8_t c = d[p++];
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  std::uint32_t cp = extra == 3 ? c & 7 : extra == 2 ? c & 15 : extra == 1 ? c & 31 : c;
  while (extra-- > 0 && p < d.size()) cp = (cp << 6) | (d[p++] & 0x3F);
  return cp;
}

// Writes the font's CP437 glyphs into `out` as kCp437Font8x<height>; false with a message.
bool ConvertFont(const char* path, std::FILE* out) {
  const auto d = ReadAll(path);
  std::size_t glyphs = 0, height = 0, bytesPerGlyph = 0, offset = 0;
  bool unicodeTable = false, psf2 = false;
  if (d.size() > 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyphs = (d[2] & 1) ? 512 : 256;
    unicodeTable = (d[2] & 2) != 0;
    height = bytesPerGlyph = d[3];
    offset = 4;
  } else if (d.size() > 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    auto u32 = [&d](std::size_t at) {
      return std::size_t(d[at]) | std::size_t(d[at + 1]) << 8 | std::size_t(d[at + 2]) << 16 |
             std::size_t(d[at + 3]) << 24;
    };
    psf2 = true;
    offset = u32(8);
    unicodeTable = (u32(12) & 1) != 0;
    glyphs = u32(16);
    bytesPerGlyph = u32(20);
    height = u32(24);
    if (u32(28) != 8) {
      std::fprintf(stderr, "fontconv: %s is not 8 pixels wide\n", path);
      return false;
    }
  } else {
    std::fprintf(stderr, "fontconv: %s is not a PSF font\n", path);
    return false;
  }
  if ((height != 8 && height != 16) || d.size() < offset + glyphs * bytesPerGlyph) {
    std::fprintf(stderr, "fontconv: %s is not a complete 8x8 or 8x16 font\n", path);
    return false;
  }
  std::map<std::uint32_t, std::size_t> glyphOf;
  if (unicodeTable) {
    std::size_t p = offset + glyphs * bytesPerGlyph;
    for (std::size_t g = 0; g < glyphs && p < d.size(); ++g) {
      if (psf2) {
        while (p < d.size() && d[p] != 0xFF) {
          if (d[p] == 0xFE) {  // sequences follow; skip them
            while (p < d.size() && d[p] != 0xFF) ++p;
            break;
          }
          glyphOf.emplace(Utf8(d, p), g);
        }
      } else {
        while (p + 1 < d.size()) {
          const std::uint32_t u = d[p] | (d[p + 1] << 8);
          p += 2;
          if (u == 0xFFFF) break;
          if (u == 0xFFFE) continue;
          glyphOf.emplace(u, g);
        }
        continue;
      }
      ++p;  // the 0xFF terminator
    }
  }
  std::fprintf(out, "// From %s.\n", path);
  std::fprintf(out, "extern const std::uint8_t kCp437Font8x%zu[256 * %zu];\n", height, height);
  std::fprintf(out, "const std::uint8_t kCp437Font8x%zu[256 * %zu] = {\n", height, height);
  int missing = 0;
  for (int c = 0; c < 256; ++c) {
    std::size_t g = static_cast<std::size_t>(c);
    if (unicodeTable) {
      auto it = glyphOf.find(kCp437[c]);
      if (it == glyphOf.end() && c == 0) it = glyphOf.find(0x20);
      if (it == glyphOf.end()) {
        ++missing;
        it = glyphOf.find(0xFFFD);
        if (it == glyphOf.end()) it = glyphOf.find(0x3F);
      }
      g = it == glyphOf.end() ? 0 : it->second;
    }
    const std::uint8_t* bits = d.data() + offset + g * bytesPerGlyph;
    for (std::size_t row = 0; row < height; ++row) std::fprintf(out, "0x%02X,", c == 0 ? 0 : bits[row]);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "};\n");
  if (missing) std::fprintf(stderr, "fontconv: %d CP437 characters not in %s\n", missing, path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fontconv FONT.psf[.gz]... OUT.cpp\n");
    return 2;
  }
  const char* outPath = argv[argc - 1];
  std::FILE* out = std::fopen(outPath, "w");
  if (!out) {
    std::fprintf(stderr, "fontconv: cannot write %s\n", outPath);
    return 1;
  }
  std::fprintf(out, "// Generated by fontconv. Do not edit.\n#include <cstdint>\nnamespace target {\n");
  bool ok = true;
  for (int i = 1; ok && i < argc - 1; ++i) ok = ConvertFont(argv[i], out);
  std::fprintf(out, "}  // namespace target\n");
  if (std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::remove(outPath);  // no half a font for the build to pick up
    return 1;
  }
  return 0;
}
