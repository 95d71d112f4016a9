// Writes the display as a video, one frame per retrace (70.086 Hz), 4:3 at 640x480.
// ".y4m" is written here (YUV 4:4:4, BT.601); ".mkv" (x264 lossless 4:4:4, FLAC) and ".mp4"
// (x264 4:4:4 at CRF 4, AAC) are encoded by the ffmpeg program, the run's audio muxed in at the end.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "target/machine/scanout.h"
#include "target/frontends/video/frame_scaler.h"
#include "target/runner/console/overlay_layer.h"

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
  // Frames are converted here and written (or piped to ffmpeg) on a thread of the writer's
  // own, so the two overlap; a repeated picture is converted once and written again.
  // With an overlay (of the video's size), it is blended onto the picture: every such frame
  // is converted afresh.
  void AddFrame(const Frame& frame, const OverlayLayer* overlay = nullptr);
  // The last frame once more (a recording that fell behind keeps its time that way).
  void RepeatLastFrame();
  // Closes the stream; for mkv/mp4 muxes the audio of wavPath (when given) into the file.
  bool Finish(const std::optional<std::string>& wavPath, std::string& error);
  // A path for a temporary file of the caller's (the audio to mux) in the writer's private
  // temporary directory, removed with the writer; nullopt for .y4m, which has none.
  std::optional<std::string> TemporaryFile(const std::string& name) const;
  std::uint64_t frames() const { return frames_; }

  static bool FfmpegAvailable();

 private:
  enum class Container { kY4m, kMkv, kMp4 };
  void WriteHeader();
  void StartWriting();
  void StopWriting();
  void QueueCopyOf(int buffer);
  void WriteLoop();

  Container container_ = Container::kY4m;
  std::string path_;
  // mkv/mp4: the video encoded first, audio muxed at the end, in a directory of the writer's
  // own, so that no file of the user's beside the output is touched, whatever its name.
  std::filesystem::path workDirectory_;
  std::string videoOnlyPath_;
  std::FILE* out_ = nullptr;
  bool pipe_ = false;
  int encoder_ = -1;  // the ffmpeg process encoding mkv/mp4
  FrameScaler scaler_{kVideoWidth, kVideoHeight};
  Frame last_;
  bool haveLast_ = false;
  std::uint64_t frames_ = 0;

  // Converted pictures waiting to be written: a few buffers, each written `copies` times.
  struct Job {
    int buffer;
    std::uint64_t copies;
  };
  static constexpr int kBuffers = 3;
  std::array<std::vector<std::uint8_t>, kBuffers> buffers_;
  std::array<int, kBuffers> queuedJobs_{};  // jobs naming each buffer
  int current_ = -1;                        // the buffer holding last_
  std::deque<Job> jobs_;
  std::mutex mutex_;
  std::condition_variable jobAdded_, jobDone_;
  bool closing_ = false;
  bool writeFailed_ = false;
  std::thread writer_;
};

}  // namespace target
