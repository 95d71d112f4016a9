#include "data/unpack.h"

#include <cstdint>
#include <string>

#include "display/display.h"

namespace {

constexpr std::uint32_t kUnpackSite = 0x0020'0000;
constexpr std::uint16_t kBufferBytes = 512;  // like a runtime's file buffer
constexpr std::uint8_t kMarker = 0xFE;
constexpr std::uint8_t kPastEnd = 0x1A;      // what a read beyond the end returns

void Check(std::uint16_t error, std::uint32_t site) {
  if (error != kDosOk) FatalErrorReport(error, kUnpackSite + site);
}

std::uint8_t inBuffer[kBufferBytes];
std::uint16_t inFill = 0, inPos = 0;
bool inAtEnd = false;
std::uint8_t outBuffer[kBufferBytes];
std::uint16_t outFill = 0;

std::uint8_t ReadByte(DosHandle in) {
  if (inPos == inFill && !inAtEnd) {
    Check(DosRead(in, inBuffer, kBufferBytes, inFill), 2);
    inPos = 0;
    inAtEnd = inFill == 0;
  }
  if (inPos == inFill) return kPastEnd;  // stays at the end: every further read gives 1Ah
  return inBuffer[inPos++];
}

void FlushOutput(DosHandle out) {
  if (outFill > 0) Check(DosWrite(out, outBuffer, outFill), 3);
  outFill = 0;
}

void WriteByte(DosHandle out, std::uint8_t b) {
  outBuffer[outFill++] = b;
  if (outFill == kBufferBytes) FlushOutput(out);
}

}  // namespace

void UnpackFile(std::string_view packedName, std::string_view plainName) {
  TraceCall("UnpackFile \"" + std::string(packedName) + "\" \"" + std::string(plainName) + "\"");
  DosHandle in = 0, out = 0;
  Check(DosOpenRead(packedName, in), 0);
  std::uint32_t size = 0;
  Check(DosFileSize(in, size), 0);
  std::int32_t ByteBudget = static_cast<std::int32_t>(size);
  Check(DosCreate(plainName, out), 1);
  inFill = inPos = 0;
  inAtEnd = false;
  outFill = 0;
  // The budget test follows the item, so the first item is read even from an empty file.
  do {
    const std::uint8_t b = ReadByte(in);
    --ByteBudget;
    if (b != kMarker) {
      WriteByte(out, b);
      continue;
    }
    std::uint8_t c = ReadByte(in);
    --ByteBudget;
    std::uint32_t count = c;
    while (c == 0xFF) {
      c = ReadByte(in);
      --ByteBudget;
      count += c;
    }
    const std::uint8_t v = ReadByte(in);
    --ByteBudget;
    for (std::uint32_t k = 0; k < count; ++k) WriteByte(out, v);
  } while (ByteBudget > 0);
  FlushOutput(out);
  Check(DosClose(in), 4);
  Check(DosClose(out), 5);
}
