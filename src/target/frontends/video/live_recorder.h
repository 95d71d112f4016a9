// Records what a live front end shows and plays: the frames of every retrace (handed over on
// the show's thread) and the audio the sound device pulled (handed over on its thread), into
// the next free numbered file of a directory — xmas93-rec-0001.mkv through ffmpeg when it is
// installed, else xmas93-rec-0001.y4m with xmas93-rec-0001.wav beside it.
//
// Neither the show nor the sound waits for the encoder: frames go into a short queue that a
// worker thread empties; when it is full, the frame is dropped and the last one queued is
// written once more in its place, so the recording keeps its length and its sync. Audio is
// kept in step with the frames by an AudioAligner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "target/machine/scanout.h"

namespace target {

// The next free name xmas93-rec-NNNN.<ext> in `directory`, claimed by creating it (and, when
// `withWav`, its .wav twin) so that no existing file is ever overwritten.
struct RecordingFiles {
  std::filesystem::path video;
  std::optional<std::filesystem::path> wav;  // the separate audio of a .y4m
  std::string name;                          // the video's file name
};
std::optional<RecordingFiles> ClaimRecordingFiles(const std::filesystem::path& directory, const std::string& ext,
                                                  bool withWav);

class LiveRecorder {
 public:
  enum class Format {
    kBest,  // .mkv when ffmpeg is installed, else .y4m and .wav
    kY4m,
  };

  // Frames the queue holds before the encoder is said to have fallen behind (half a second).
  static constexpr std::size_t kQueueFrames = 35;
  // How far the audio may stray from the frames before the aligner steps in.
  static constexpr std::size_t kAudioSlackFrames = 48'000 * 150 / 1000;

  // Names of started and finished recordings go to `messages`; failures to `errors`.
  explicit LiveRecorder(std::filesystem::path directory, std::FILE* messages = stdout, std::FILE* errors = stderr,
                        Format format = Format::kBest);
  ~LiveRecorder();  // a recording still running is finished
  LiveRecorder(const LiveRecorder&) = delete;
  LiveRecorder& operator=(const LiveRecorder&) = delete;

  // ---- The front end's main thread ----
  void Toggle();
  bool Start();  // false (with a message) when no file can be written
  void Stop();   // the worker finishes the file and then names it
  bool recording() const { return accepting_.load(); }
  // Waits until the last recording's file is complete (tests; the end of a run).
  void WaitUntilFinished();

  // ---- The show's thread: each retrace's frame ----
  void OfferFrame(const Frame& frame);
  // ---- The audio thread: what was handed to the sound device ----
  void OfferAudio(const std::int16_t* interleavedStereo, std::size_t frames);

  // Of the last recording, once finished (tests).
  std::uint64_t lastFramesRecorded() const { return lastFrames_.load(); }
  std::uint64_t lastFramesDropped() const { return lastDropped_.load(); }

 private:
  struct Session;
  void Work(Session& session);

  std::filesystem::path directory_;
  std::FILE* messages_;
  std::FILE* errors_;
  Format format_;
  std::atomic<bool> accepting_{false};
  std::mutex mutex_;  // guards the session's queue and audio
  std::condition_variable wake_;
  std::unique_ptr<Session> session_;
  std::atomic<std::uint64_t> lastFrames_{0}, lastDropped_{0};
};

}  // namespace target
