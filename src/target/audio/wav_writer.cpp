/*
 * Streams 16-bit samples to a file behind a 44-byte header, which Open writes with a data size of
 * zero and Close overwrites once the frame count is known. Header builds both versions, and Put16
 * and Put32 lay out numbers low byte first whatever the host's byte order. A failed write sets
 * failed_, after which Write does nothing and Close returns false, so a caller can check once at
 * the end.
 */
#include "target/audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace target::audio {
namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::uint32_t kBytesPerSample = 2;

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

std::array<std::uint8_t, kHeaderBytes> Header(int rateHz, int channels, std::uint32_t dataBytes) {
  std::array<std::uint8_t, kHeaderBytes> h{};
  const auto c = static_cast<std::uint32_t>(channels), rate = static_cast<std::uint32_t>(rateHz);
  std::copy_n("RIFF", 4, h.begin());
  // The RIFF size leaves out the 8 bytes up to and including itself: 44 - 8 = 36, plus the
  // samples.
  Put32(&h[4], 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  Put32(&h[16], 16);  // PCM format chunk
  Put16(&h[20], 1);   // integer PCM
  Put16(&h[22], c);
  Put32(&h[24], rate);
  // Bytes per second: 44,100 Hz in stereo gives 44,100 * 2 * 2 = 176,400.
  Put32(&h[28], rate * c * kBytesPerSample);
  Put16(&h[32], c * kBytesPerSample);
  Put16(&h[34], 16);
  std::copy_n("data", 4, h.begin() + 36);
  Put32(&h[40], dataBytes);
  return h;
}

}  // namespace

// Without a Close the header still gives a data size of zero.
WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

bool WavWriter::Open(const std::string& path, int rateHz, int channels) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  rateHz_ = rateHz;
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  const auto header = Header(rateHz, channels, 0);
  failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  return !failed_;
}

void WavWriter::Write(const std::int16_t* interleaved, std::size_t frames) {
  if (!file_ || failed_ || frames == 0) return;  // an empty block may come with no buffer at all
  const std::size_t samples = frames * static_cast<std::size_t>(channels_);
  std::vector<std::uint8_t> bytes(samples * kBytesPerSample);
  // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
  for (std::size_t i = 0; i < samples; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(interleaved[i]));
  failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
  frames_ += frames;
}

bool WavWriter::Close() {
  if (!file_) return false;
  const std::uint64_t dataBytes = frames_ * static_cast<std::uint64_t>(channels_) * kBytesPerSample;
  // A RIFF file cannot describe more; the header then says as much as it can.
  const auto sized = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(dataBytes, std::numeric_limits<std::uint32_t>::max() - 36));
  const auto header = Header(rateHz_, channels_, sized);
  if (!failed_) failed_ = std::fseek(file_, 0, SEEK_SET) != 0;
  if (!failed_) failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  // Closes whatever happened before, and counts as a failure of its own because buffered bytes may
  // reach the disk only here.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace target::audio
