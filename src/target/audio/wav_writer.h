// A streaming 16-bit PCM WAV file: the header is written first with sizes of zero and patched
// when the file is closed, so a run of any length never holds its audio in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace target::audio {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, int rateHz, int channels);
  void Write(const std::int16_t* interleaved, std::size_t frames);
  // Patches the sizes and closes; false when anything failed since Open.
  bool Close();
  std::uint64_t framesWritten() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  int rateHz_ = 0;
  int channels_ = 0;
  std::uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace target::audio
