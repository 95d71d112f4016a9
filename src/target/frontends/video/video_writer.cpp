#include "target/frontends/video/video_writer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "target/frontends/video/overlay_blend.h"
#include "target/runner/printable.h"

extern char** environ;

namespace target {
namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Runs a program with these arguments, no shell in between; optionally with a pipe to its
// standard input. Returns the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& args, int* stdinWrite) {
  // A process group of its own: a Ctrl+C at the terminal stops the run, which then ends the
  // stream itself, instead of killing the encoder under it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (stdinWrite) {
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (stdinWrite) {
    ::close(fds[0]);
    if (rc != 0) {
      ::close(fds[1]);
      return -1;
    }
    *stdinWrite = fds[1];
  }
  return rc == 0 ? pid : -1;
}

bool WaitSucceeded(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SameFrame(const Frame& a, const Frame& b) {
  if (a.mode != b.mode || a.dac != b.dac) return false;
  if (a.mode == VideoMode::kGraphics320x200) return a.pixels == b.pixels;
  return a.text == b.text && a.cursorOn == b.cursorOn && a.cursorRow == b.cursorRow &&
         a.cursorColumn == b.cursorColumn;
}

}  // namespace

void VideoWriter::WriteHeader() {
  std::fprintf(out_, "YUV4MPEG2 W%d H%d F%d:%d Ip A1:1 C444\n", kVideoWidth, kVideoHeight,
               kVideoRateNumerator, kVideoRateDenominator);
}

bool VideoWriter::FfmpegAvailable() { return FindProgram("ffmpeg").has_value(); }

VideoWriter::~VideoWriter() {
  StopWriting();
  if (out_) std::fclose(out_);
  if (encoder_ > 0) WaitSucceeded(encoder_);
  encoder_ = -1;
  if (!workDirectory_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(workDirectory_, ec);
  }
}

std::optional<std::string> VideoWriter::TemporaryFile(const std::string& name) const {
  if (workDirectory_.empty()) return std::nullopt;
  return (workDirectory_ / name).string();
}

bool VideoWriter::Open(const std::string& path, std::string& error) {
  path_ = path;
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  if (ext == ".y4m") {
    container_ = Container::kY4m;
    out_ = std::fopen(path.c_str(), "wb");
    if (!out_) {
      error = "cannot write the video " + Printable(path);
      return false;
    }
    WriteHeader();
    StartWriting();
    return true;
  }
  if (ext != ".mkv" && ext != ".mp4") {
    error = "the video must be .y4m, .mkv or .mp4: " + Printable(path);
    return false;
  }
  container_ = ext == ".mkv" ? Container::kMkv : Container::kMp4;
  const auto ffmpeg = FindProgram("ffmpeg");
  if (!ffmpeg) {
    error = "writing " + Printable(ext) + " needs the ffmpeg program (Debian package ffmpeg); .y4m needs nothing";
    return false;
  }
  // An encoder that gives up closes the pipe; the write then fails and is reported, instead of
  // SIGPIPE ending the whole program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "xmas93-video-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary directory for the video " + Printable(path) + ": " + std::strerror(errno);
    return false;
  }
  workDirectory_ = pattern;
  videoOnlyPath_ = (workDirectory_ / ("video" + ext)).string();
  // ffmpeg reads the same YUV stream as a .y4m file holds, so it converts nothing.
  std::vector<std::string> args = {*ffmpeg, "-loglevel", "error", "-y", "-f", "yuv4mpegpipe", "-i", "-"};
  if (container_ == Container::kMkv) {
    // Lossless in 4:4:4 and fast enough to keep up with the emulation (FFV1 on RGB is lossless
    // too, but encodes at only a few times real time).
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-qp", "0"});
  } else {
    // Near-lossless and widely playable: x264 4:4:4 at a very low CRF.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "4"});
  }
  args.push_back(videoOnlyPath_);
  int fd = -1;
  encoder_ = Spawn(args, &fd);
  if (encoder_ < 0) {
    error = "cannot start ffmpeg";
    return false;
  }
  out_ = ::fdopen(fd, "wb");
  pipe_ = true;
  if (!out_) return false;
  WriteHeader();
  StartWriting();
  return true;
}

void VideoWriter::StartWriting() { writer_ = std::thread([this] { WriteLoop(); }); }

void VideoWriter::StopWriting() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  jobAdded_.notify_one();
  writer_.join();
}

void VideoWriter::QueueCopyOf(int buffer) {
  {
    const std::lock_guard lock(mutex_);
    if (!jobs_.empty() && jobs_.back().buffer == buffer) {
      ++jobs_.back().copies;
    } else {
      jobs_.push_back({buffer, 1});
      ++queuedJobs_[static_cast<std::size_t>(buffer)];
    }
  }
  jobAdded_.notify_one();
}

void VideoWriter::WriteLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    jobAdded_.wait(lock, [this] { return !jobs_.empty() || closing_; });
    if (jobs_.empty()) return;
    // Copies added while these are written join the same job; the buffer stays untouched
    // until its last job is done.
    const int buffer = jobs_.front().buffer;
    const std::uint64_t copies = std::exchange(jobs_.front().copies, 0);
    lock.unlock();
    const auto& bytes = buffers_[static_cast<std::size_t>(buffer)];
    bool ok = true;
    for (std::uint64_t i = 0; i < copies && ok; ++i)
      ok = std::fputs("FRAME\n", out_) >= 0 && std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size();
    lock.lock();
    if (!ok) writeFailed_ = true;
    if (jobs_.front().copies == 0) {
      jobs_.pop_front();
      --queuedJobs_[static_cast<std::size_t>(buffer)];
      jobDone_.notify_one();
    }
  }
}

void VideoWriter::AddFrame(const Frame& frame, const OverlayLayer* overlay) {
  if (!out_) return;
  // Long waits repeat one picture hundreds of times: convert it once.
  if (overlay || !haveLast_ || !SameFrame(frame, last_)) {
    int buffer = -1;
    {
      std::unique_lock lock(mutex_);
      jobDone_.wait(lock, [&] {
        for (int b = 0; b < kBuffers; ++b)
          if (queuedJobs_[static_cast<std::size_t>(b)] == 0) buffer = b;
        return buffer >= 0;
      });
    }
    // No job names this buffer, so the writer leaves it alone while it is filled.
    scaler_.ScaleToYuv(frame, buffers_[static_cast<std::size_t>(buffer)]);
    if (overlay) BlendOntoYuv(*overlay, buffers_[static_cast<std::size_t>(buffer)].data());
    current_ = buffer;
    last_ = frame;
    haveLast_ = !overlay;
  }
  QueueCopyOf(current_);
  ++frames_;
}

void VideoWriter::RepeatLastFrame() {
  if (!out_ || current_ < 0) return;
  QueueCopyOf(current_);
  ++frames_;
}

bool VideoWriter::Finish(const std::optional<std::string>& wavPath, std::string& error) {
  if (!out_) return false;
  StopWriting();
  const bool written = !writeFailed_ && std::fflush(out_) == 0 && !std::ferror(out_);
  std::fclose(out_);
  out_ = nullptr;
  if (!pipe_) {
    if (!written) error = "cannot write the video " + Printable(path_);
    return written;
  }
  const bool encoded = WaitSucceeded(encoder_);
  encoder_ = -1;
  if (!written || !encoded) {
    error = "ffmpeg could not encode " + Printable(path_);
    std::filesystem::remove(videoOnlyPath_);
    return false;
  }
  std::error_code ec;
  if (!wavPath) {
    std::filesystem::rename(videoOnlyPath_, path_, ec);
    if (ec == std::errc::cross_device_link) {  // the temporary directory is on another file system
      ec.clear();
      std::filesystem::copy_file(videoOnlyPath_, path_, std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (ec) error = "cannot write the video " + Printable(path_);
    return !ec;
  }
  const auto ffmpeg = FindProgram("ffmpeg");
  std::vector<std::string> args = {*ffmpeg, "-loglevel", "error", "-y", "-i", videoOnlyPath_, "-i", *wavPath,
                                   "-map", "0:v", "-map", "1:a", "-c:v", "copy"};
  if (container_ == Container::kMkv) args.insert(args.end(), {"-c:a", "flac"});
  else args.insert(args.end(), {"-c:a", "aac", "-b:a", "256k"});
  args.push_back(path_);
  const pid_t mux = Spawn(args, nullptr);
  const bool muxed = mux > 0 && WaitSucceeded(mux);
  std::filesystem::remove(videoOnlyPath_, ec);
  if (!muxed) error = "ffmpeg could not add the audio to " + Printable(path_);
  return muxed;
}

}  // namespace target
