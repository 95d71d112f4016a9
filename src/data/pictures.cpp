#include "data/pictures.h"

#include "data/call_trace.h"
#include "display/display.h"

std::uint8_t WorkPalette[768];

namespace {

constexpr std::uint16_t kPictureBytes = 64000;
constexpr std::uint16_t kPaletteBytes = 768;

// Where a failure is reported from: segment 0010h, one block of offsets per operation.
constexpr std::uint32_t kLoadPictureSite = 0x0010'0100;
constexpr std::uint32_t kLoadPaletteSite = 0x0010'0200;
constexpr std::uint32_t kDeleteSite = 0x0010'0300;
constexpr std::uint32_t kOpenOffset = 0, kReadOffset = 0x10, kShortOffset = 0x20, kCloseOffset = 0x30;

void Check(std::uint16_t error, std::uint32_t site) {
  if (error != kDosOk) FatalErrorReport(error, site);
}

// One block read of `size` bytes straight into `into`. What arrived stays there when the file
// is shorter; the shortfall is error 100, reported before the caller does anything with it.
void ReadBlock(std::string_view name, std::uint8_t* into, std::uint16_t size, std::uint32_t site) {
  DosHandle handle = 0;
  Check(DosOpenRead(name, handle), site + kOpenOffset);
  std::uint16_t got = 0;
  Check(DosRead(handle, into, size, got), site + kReadOffset);
  if (got < size) FatalErrorReport(kDosReadPastEnd, site + kShortOffset);
  Check(DosClose(handle), site + kCloseOffset);
}

}  // namespace

void LoadPicture(std::string_view name) {
  TraceFileCall("LoadPicture", name);
  ReadBlock(name, FrameBuffer, kPictureBytes, kLoadPictureSite);
}

void LoadPalette(std::string_view name) {
  TraceFileCall("LoadPalette", name);
  ReadBlock(name, WorkPalette, kPaletteBytes, kLoadPaletteSite);
  for (unsigned i = 0; i <= 255; ++i)
    SetColor(i, WorkPalette[3 * i], WorkPalette[3 * i + 1], WorkPalette[3 * i + 2]);
}

void DeleteFile(std::string_view name) {
  TraceFileCall("DeleteFile", name);
  Check(DosDelete(name), kDeleteSite);
}
