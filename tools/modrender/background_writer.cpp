/*
 * Hands two buffers back and forth between the caller, who fills one, and a thread that writes the
 * other. Submit waits for the previous write, flips the buffers and wakes Run, which lets go of
 * the mutex while it writes. Finish, or the destructor in its place, waits for the last piece and
 * joins the thread.
 */
#include "modrender/background_writer.h"

namespace modrender {

BackgroundWriter::BackgroundWriter(WavFile& wav, std::size_t pieceSamples) : wav_(wav) {
  for (auto& b : buffers_) b.resize(pieceSamples);
  thread_ = std::thread([this] { Run(); });
}

BackgroundWriter::~BackgroundWriter() {
  if (thread_.joinable()) Finish(nullptr);
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stop_; });
    // A pending piece goes before stop_, so the thread leaves only when nothing is left to write.
    if (!pending_) return;
    const std::int16_t* samples = buffers_[static_cast<std::size_t>(pendingBuffer_)].data();
    const std::size_t count = pendingCount_;
    lock.unlock();
    std::string error;
    const bool written = wav_.Write(samples, count, &error);
    lock.lock();
    if (!written) {
      failed_ = true;
      error_ = error;
    }
    pending_ = false;
    changed_.notify_all();
  }
}

bool BackgroundWriter::WaitIdle(std::unique_lock<std::mutex>& lock, std::string* error) {
  changed_.wait(lock, [this] { return !pending_; });
  if (failed_ && error) *error = error_;
  return !failed_;
}

bool BackgroundWriter::Submit(std::size_t count, std::string* error) {
  std::unique_lock lock(mutex_);
  if (!WaitIdle(lock, error)) return false;
  pendingBuffer_ = filling_;
  pendingCount_ = count;
  pending_ = true;
  filling_ ^= 1;
  changed_.notify_all();
  return true;
}

bool BackgroundWriter::Finish(std::string* error) {
  std::unique_lock lock(mutex_);
  const bool ok = WaitIdle(lock, error);
  stop_ = true;
  changed_.notify_all();
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  return ok;
}

}  // namespace modrender
