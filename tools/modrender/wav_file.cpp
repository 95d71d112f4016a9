/*
 * Writes 16-bit PCM behind a header that is put down twice. Open picks the format from the largest
 * size the caller expects and writes a first header, Write appends samples and counts their bytes,
 * and Close goes back to fill in the real sizes where the output can seek. The format stays as
 * Open chose it, because the two headers differ in length and the second has to cover the first
 * exactly. A failure closes the file, so later calls fail as well.
 */
#include "modrender/wav_file.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace modrender {
namespace {

constexpr std::uint64_t kRiffHeaderBytes = 44;
// The 44 bytes and the ds64 chunk: 8 for its tag and size, 28 for its content.
constexpr std::uint64_t kRf64HeaderBytes = 80;
constexpr std::uint32_t kUnknown32 = 0xFFFFFFFF;  // RF64's "see ds64" in a 32-bit size

// Lowest byte first, as WAV wants it on every machine: 44100 in 4 bytes becomes 44 AC 00 00 in
// hexadecimal.
void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The array type admits only four-character tags; the terminating zero is not copied.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

// Up to 4,294,967,259 bytes of samples fit a plain WAV, as 36 more reach the 32-bit maximum.
WavFormat FormatFor(std::uint64_t dataBytes) {
  // The RIFF size counts everything after its own 8 bytes.
  return kRiffHeaderBytes - 8 + dataBytes <= std::numeric_limits<std::uint32_t>::max() ? WavFormat::kRiff
                                                                                       : WavFormat::kRf64;
}

std::vector<std::uint8_t> WavHeader(WavFormat format, int channels, int rate, std::uint64_t dataBytes) {
  const auto c = static_cast<std::uint32_t>(channels);
  const auto r = static_cast<std::uint32_t>(rate);
  const bool rf64 = format == WavFormat::kRf64;
  std::vector<std::uint8_t> h;
  h.reserve(kRf64HeaderBytes);
  PutTag(h, rf64 ? "RF64" : "RIFF");
  Put(h, rf64 ? kUnknown32 : kRiffHeaderBytes - 8 + dataBytes, 4);
  PutTag(h, "WAVE");
  if (rf64) {
    PutTag(h, "ds64");
    // Three 8-byte numbers and the 4-byte table length.
    Put(h, 28, 4);
    Put(h, kRf64HeaderBytes - 8 + dataBytes, 8);  // RIFF size
    Put(h, dataBytes, 8);
    Put(h, dataBytes / (2 * c), 8);  // frames
    Put(h, 0, 4);                    // no table of further chunk sizes
  }
  PutTag(h, "fmt ");
  Put(h, 16, 4);
  Put(h, 1, 2);  // integer PCM
  Put(h, c, 2);
  Put(h, r, 4);
  Put(h, r * c * 2, 4);  // bytes a second
  Put(h, c * 2, 2);      // bytes a frame
  Put(h, 16, 2);
  PutTag(h, "data");
  Put(h, rf64 ? kUnknown32 : dataBytes, 4);
  return h;
}

WavFile::~WavFile() {
  if (file_) std::fclose(file_);
}

// Reads errno before fclose can change it, and adds its text only when it is not 0, which is why
// callers clear it first. Returns false so that a caller can return the call itself.
bool WavFile::Failed(const std::string& what, std::string* error) {
  if (error) *error = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
  if (file_) std::fclose(file_);
  file_ = nullptr;
  return false;
}

bool WavFile::Open(const std::string& path, int channels, int rate, std::uint64_t maxDataBytes, std::string* error) {
  channels_ = channels;
  rate_ = rate;
  maxDataBytes_ = maxDataBytes;
  dataBytes_ = 0;
  format_ = FormatFor(maxDataBytes);
  errno = 0;
  file_ = path == "-" ? ::fdopen(::dup(STDOUT_FILENO), "wb") : std::fopen(path.c_str(), "wb");
  if (!file_) return Failed("cannot create it", error);
  seekable_ = ::lseek(::fileno(file_), 0, SEEK_CUR) != -1;
  // A pipe's header can never be corrected, so it announces the maximum; a seekable file starts
  // with 0 until Close.
  const std::vector<std::uint8_t> header = WavHeader(format_, channels, rate, seekable_ ? 0 : maxDataBytes);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) return Failed("cannot write it", error);
  return true;
}

bool WavFile::Write(const std::int16_t* samples, std::size_t count, std::string* error) {
  if (!file_) return Failed("not open", error);
  if (count == 0) return true;
  const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(count);
  // Subtracting cannot wrap, as dataBytes_ never passes the maximum, whereas a sum could.
  if (bytes > maxDataBytes_ - dataBytes_) {
    errno = 0;
    return Failed("more samples than the file was opened for", error);
  }
  const void* data = samples;
  if constexpr (std::endian::native != std::endian::little) {
    swapped_.resize(static_cast<std::size_t>(bytes));
    for (std::size_t i = 0; i < count; ++i) {
      const auto v = static_cast<std::uint16_t>(samples[i]);
      swapped_[2 * i] = static_cast<std::uint8_t>(v);
      swapped_[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    data = swapped_.data();
  }
  errno = 0;
  // fwrite may only have filled its buffer, so a full disk can come to light as late as Close.
  if (std::fwrite(data, 2, count, file_) != count) return Failed("cannot write it", error);
  dataBytes_ += bytes;
  return true;
}

bool WavFile::Close(std::string* error) {
  if (!file_) return Failed("not open", error);
  const std::vector<std::uint8_t> header = WavHeader(format_, channels_, rate_, dataBytes_);
  errno = 0;
  // Flushed first, so that an error in the last samples is reported before the header is rewritten
  // with their size.
  if (std::fflush(file_) != 0) return Failed("cannot write it", error);
  if (seekable_) {
    if (std::fseek(file_, 0, SEEK_SET) != 0) return Failed("cannot go back to its header", error);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) return Failed("cannot write it", error);
  }
  std::FILE* file = file_;
  // fclose gives up the stream even when it fails; were file_ still set, Failed would close it a
  // second time.
  file_ = nullptr;
  if (std::fclose(file) != 0) return Failed("cannot write it", error);
  return true;
}

}  // namespace modrender
