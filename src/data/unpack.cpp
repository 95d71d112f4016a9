#include "data/unpack.h"

#include <cstdint>
#include <limits>

#include "data/call_trace.h"
#include "display/display.h"

namespace {

// Where a failure is reported from: segment 0020h, one offset per kind of call.
constexpr std::uint32_t kUnpackSite = 0x0020'0000;
constexpr std::uint32_t kOpenSite = 0x0010, kSizeSite = 0x0020, kCreateSite = 0x0030,
                        kReadSite = 0x0040, kWriteSite = 0x0050, kCloseInSite = 0x0060,
                        kCloseOutSite = 0x0070;

// A runtime's file buffer each way: the format is read a byte at a time, and a DOS call per
// byte would cost 100 us of emulated time each.
constexpr std::uint16_t kBufferBytes = 512;
constexpr std::uint8_t kRunMarker = 0xFE;
constexpr std::uint8_t kCountContinues = 0xFF;
constexpr std::uint8_t kPastEndByte = 0x1A;

void Check(std::uint16_t error, std::uint32_t site) {
  if (error != kDosOk) FatalErrorReport(error, kUnpackSite + site);
}

DosHandle inHandle = 0, outHandle = 0;
std::uint8_t inBuffer[kBufferBytes];
std::uint16_t inFill = 0, inPos = 0;
bool inAtEnd = false;
std::uint8_t outBuffer[kBufferBytes];
std::uint16_t outFill = 0;

std::uint8_t ReadPackedByte() {
  if (inPos == inFill && !inAtEnd) {
    Check(DosRead(inHandle, inBuffer, kBufferBytes, inFill), kReadSite);
    inPos = 0;
    inAtEnd = inFill == 0;
  }
  if (inPos == inFill) return kPastEndByte;  // and stays at the end: every later read is 1Ah
  return inBuffer[inPos++];
}

void FlushPlain() {
  if (outFill > 0) Check(DosWrite(outHandle, outBuffer, outFill), kWriteSite);
  outFill = 0;
}

void WritePlainByte(std::uint8_t b) {
  outBuffer[outFill++] = b;
  if (outFill == kBufferBytes) FlushPlain();
}

}  // namespace

void UnpackFile(std::string_view packedName, std::string_view plainName) {
  TraceFileCall("UnpackFile", packedName, plainName);
  inFill = inPos = outFill = 0;
  inAtEnd = false;

  Check(DosOpenRead(packedName, inHandle), kOpenSite);
  std::uint32_t packedSize = 0;
  Check(DosFileSize(inHandle, packedSize), kSizeSite);
  // The budget is a signed 32-bit count: a file of 2 GiB or more has a size it cannot hold.
  // No such file fits the show's disk; one is refused before anything is written.
  if (packedSize > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
    Check(kDosAccessDenied, kSizeSite);
  std::int32_t ByteBudget = static_cast<std::int32_t>(packedSize);
  Check(DosCreate(plainName, outHandle), kCreateSite);

  // The budget test follows the item, so the first item is read even from an empty file.
  do {
    const std::uint8_t b = ReadPackedByte();
    ByteBudget -= 1;
    if (b != kRunMarker) {
      WritePlainByte(b);
    } else {
      std::uint8_t c = ReadPackedByte();
      ByteBudget -= 1;
      std::uint32_t count = c;
      while (c == kCountContinues) {
        c = ReadPackedByte();
        ByteBudget -= 1;
        count += c;  // unsigned 32-bit: wraps only after 16 million FFh bytes
      }
      const std::uint8_t v = ReadPackedByte();
      ByteBudget -= 1;
      for (std::uint32_t k = 0; k < count; ++k) WritePlainByte(v);
    }
  } while (ByteBudget > 0);

  FlushPlain();
  Check(DosClose(inHandle), kCloseInSite);
  Check(DosClose(outHandle), kCloseOutSite);
}
