#include "data/pictures.h"

#include <string>

#include "display/display.h"

std::uint8_t WorkPalette[768];

namespace {

constexpr std::uint32_t kLoadPictureSite = 0x0010'0000;
constexpr std::uint32_t kLoadPaletteSite = 0x0010'0100;
constexpr std::uint32_t kDeleteSite = 0x0010'0200;

void Check(std::uint16_t error, std::uint32_t site) {
  if (error != kDosOk) FatalErrorReport(error, site);
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Reads exactly `size` bytes into `into` in blocks; what arrived stays there when the file is
// shorter, and the shortfall is error 100.
void ReadExactly(std::string_view name, std::uint8_t* into, std::uint16_t size, std::uint32_t site) {
  DosHandle handle = 0;
  Check(DosOpenRead(name, handle), site);
  std::uint16_t got = 0;
  Check(DosRead(handle, into, size, got), site + 1);
  if (got < size) FatalErrorReport(kDosReadPastEnd, site + 2);
  Check(DosClose(handle), site + 3);
}

}  // namespace

void LoadPicture(std::string_view name) {
  TraceCall("LoadPicture " + Quoted(name));
  ReadExactly(name, FrameBuffer, 64000, kLoadPictureSite);
}

void LoadPalette(std::string_view name) {
  TraceCall("LoadPalette " + Quoted(name));
  ReadExactly(name, WorkPalette, 768, kLoadPaletteSite);
  for (unsigned i = 0; i <= 255; ++i)
    SetColor(i, WorkPalette[3 * i], WorkPalette[3 * i + 1], WorkPalette[3 * i + 2]);
}

void DeleteFile(std::string_view name) {
  TraceCall("DeleteFile " + Quoted(name));
  Check(DosDelete(name), kDeleteSite);
}
