// Writes each rendered piece on a thread of its own while the caller renders the next one, so
// the render and the file's system calls (about half of the whole run's time) overlap. Two
// buffers in turn: memory stays two pieces whatever the length.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modrender/wav_file.h"

namespace modrender {

class BackgroundWriter {
 public:
  BackgroundWriter(WavFile& wav, std::size_t pieceSamples);
  ~BackgroundWriter();  // waits for the write under way
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Where the next piece goes: pieceSamples samples, not touched by a write under way.
  std::int16_t* buffer() { return buffers_[static_cast<std::size_t>(filling_)].data(); }
  // Hands the first `count` samples of buffer() to the writing thread. False, with the reason in
  // *error, once a write has failed: nothing further is written then.
  bool Submit(std::size_t count, std::string* error);
  // Waits for the last write; false with its reason when any failed.
  bool Finish(std::string* error);

 private:
  void Run();
  bool WaitIdle(std::unique_lock<std::mutex>& lock, std::string* error);

  WavFile& wav_;
  std::array<std::vector<std::int16_t>, 2> buffers_;
  int filling_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;  // a piece waits for or is under its write
  int pendingBuffer_ = 0;
  std::size_t pendingCount_ = 0;
  bool stop_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace modrender
