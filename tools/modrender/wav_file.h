// A 16-bit PCM WAV file written as it is rendered: the header goes first with the sizes left
// open and is rewritten when the file is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace modrender {

// A RIFF WAV counts its bytes in 32 bits, so it ends at 4 GiB; RF64 (EBU Tech 3306) is the
// same file with 64-bit sizes in a "ds64" chunk, read by ffmpeg, sox and the common editors.
enum class WavFormat { kRiff, kRf64 };

// RIFF while its sizes can hold dataBytes, else RF64.
WavFormat FormatFor(std::uint64_t dataBytes);
// The bytes before the samples: 44 for RIFF, 80 for RF64.
std::vector<std::uint8_t> WavHeader(WavFormat format, int channels, int rate, std::uint64_t dataBytes);

class WavFile {
 public:
  WavFile() = default;
  ~WavFile();  // a file not closed is left as it stands
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates (or empties) path, "-" being stdout, for at most maxDataBytes of samples, which
  // decides the format. A pipe or terminal, where the header cannot be rewritten, gets the sizes
  // of maxDataBytes at once (a stream's reader reads on to its end regardless).
  // Each call below returns false with the reason in *error once anything has failed.
  bool Open(const std::string& path, int channels, int rate, std::uint64_t maxDataBytes, std::string* error);
  bool Write(const std::int16_t* samples, std::size_t count, std::string* error);
  bool Close(std::string* error);  // writes the final sizes where it can seek

  WavFormat format() const { return format_; }
  std::uint64_t dataBytes() const { return dataBytes_; }

 private:
  bool Failed(const std::string& what, std::string* error);

  std::FILE* file_ = nullptr;
  bool seekable_ = true;
  WavFormat format_ = WavFormat::kRiff;
  int channels_ = 0;
  int rate_ = 0;
  std::uint64_t maxDataBytes_ = 0;
  std::uint64_t dataBytes_ = 0;
  std::vector<std::uint8_t> swapped_;  // little-endian copies, on a big-endian host only
};

}  // namespace modrender
