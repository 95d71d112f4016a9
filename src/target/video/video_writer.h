// Writes the display as a video, one frame per retrace (70.086 Hz), 4:3 at 640x480.
// ".y4m" is written here (YUV 4:4:4, BT.601); ".mkv" (x264 lossless 4:4:4, FLAC) and ".mp4"
// (x264 4:4:4 at CRF 4, AAC) are encoded by the ffmpeg program, the run's audio muxed in at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "target/scanout.h"
#include "target/video/frame_scaler.h"

namespace target {

inline constexpr int kVideoWidth = 640;
inline constexpr int kVideoHeight = 480;
// Frame rate of the stream: the mode-13h refresh, 31469 / 449 Hz.
inline constexpr int kVideoRateNumerator = 31469;
inline constexpr int kVideoRateDenominator = 449;

class VideoWriter {
 public:
  ~VideoWriter();
  // Opens the output; false with a message when it cannot be written or ffmpeg is missing.
  bool Open(const std::string& path, std::string& error);
  // True when the container wants the run's audio (a WAV path given to Finish).
  bool wantsAudio() const { return container_ != Container::kY4m; }
  void AddFrame(const Frame& frame);
  // Closes the stream; for mkv/mp4 muxes the audio of wavPath (when given) into the file.
  bool Finish(const std::optional<std::string>& wavPath, std::string& error);
  std::uint64_t frames() const { return frames_; }

  static bool FfmpegAvailable();

 private:
  enum class Container { kY4m, kMkv, kMp4 };
  void WriteHeader();
  void WriteFrameBytes();

  Container container_ = Container::kY4m;
  std::string path_;
  std::string videoOnlyPath_;  // mkv/mp4: the video encoded first, audio muxed at the end
  std::FILE* out_ = nullptr;
  bool pipe_ = false;
  int encoder_ = -1;  // the ffmpeg process encoding mkv/mp4
  FrameScaler scaler_{kVideoWidth, kVideoHeight};
  std::vector<std::uint8_t> planes_;
  Frame last_;
  bool haveLast_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace target
