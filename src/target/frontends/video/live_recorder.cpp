/*
 * Moves frames and sound from the threads that produce them to one worker thread per recording.
 * Start claims the names, opens both writers, publishes a Session and only then lets offers in.
 * OfferFrame fills a ring of slots, each taking the sound gathered since the slot before; Work
 * empties the ring, writing the picture, its repeats, then the aligned sound. Stop merely marks
 * the session and wakes the worker, so WaitUntilFinished must join it before the session is
 * replaced. The mutex is never held while the worker encodes or writes.
 */
#include "target/frontends/video/live_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "target/audio/host_audio.h"
#include "target/audio/wav_writer.h"
#include "target/frontends/video/audio_aligner.h"
#include "target/frontends/video/video_writer.h"

namespace target {
namespace {

// Creates the file only if no file of that name exists; false when it does (or cannot).
bool ClaimName(const std::filesystem::path& path, bool& taken) {
  // O_CREAT with O_EXCL tests and creates in one step, so two processes cannot both claim a name;
  // a symbolic link of that name counts as taken, even a dangling one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Audio the sound thread may leave waiting while the worker is busy; older audio would be
// dropped by the aligner anyway.
constexpr std::size_t kMaxWaitingAudioFrames = kHostAudioRate;

}  // namespace

// Numbers are tried from 1 upward, so gaps are filled: with 0001 and 0003 present, 0002 is
// claimed. Only a taken name leads to the next number; any other failure ends the search.
std::optional<RecordingFiles> ClaimRecordingFiles(const std::filesystem::path& directory, const std::string& ext,
                                                  bool withWav) {
  constexpr int kLastNumber = 9999;
  for (int n = 1; n <= kLastNumber; ++n) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "xmas93-rec-%04d", n);
    RecordingFiles files{directory / (std::string(stem) + ext), std::nullopt, std::string(stem) + ext};
    bool taken = false;
    if (!ClaimName(files.video, taken)) {
      if (taken) continue;
      return std::nullopt;
    }
    if (withWav) {
      files.wav = directory / (std::string(stem) + ".wav");
      if (!ClaimName(*files.wav, taken)) {
        // The video and its twin must share a number. If only 0001.wav exists, the 0001 video just
        // created is removed again and 0002 is tried.
        std::filesystem::remove(files.video);
        if (taken) continue;
        return std::nullopt;
      }
    }
    return files;
  }
  return std::nullopt;
}

struct LiveRecorder::Session {
  struct Slot {
    Frame frame;
    std::uint64_t repeats = 0;  // dropped frames shown as this one again
    // The sound that arrived since the frame before: the two stay paired however far
    // behind the worker is.
    std::vector<std::int16_t> audio;
  };
  RecordingFiles files;
  std::string wavPath;  // the .y4m's twin, or a temporary file muxed into the .mkv
  bool temporaryWav = false;
  VideoWriter video;
  audio::WavWriter wav;
  AudioAligner aligner{kVideoRateNumerator, kVideoRateDenominator, kHostAudioRate, kAudioSlackFrames};

  // Guarded by the recorder's mutex.
  std::vector<Slot> slots = std::vector<Slot>(kQueueFrames);
  // The oldest slot is head and the next free one (head + count) % size: with 35 slots, head 33
  // and count 4, the next frame goes into slot 2.
  std::size_t head = 0, count = 0;
  std::vector<std::int16_t> audioIn;
  bool stopping = false;
  std::uint64_t dropped = 0;

  // Must be joined before the session is destroyed, since destroying a joinable std::thread
  // terminates the program.
  std::thread worker;
};

LiveRecorder::LiveRecorder(std::filesystem::path directory, std::FILE* messages, std::FILE* errors, Format format)
    : directory_(std::move(directory)), messages_(messages), errors_(errors), format_(format) {}

LiveRecorder::~LiveRecorder() {
  Stop();
  WaitUntilFinished();
}

void LiveRecorder::Toggle() {
  if (recording()) Stop();
  else Start();
}

bool LiveRecorder::Start() {
  if (recording()) return true;
  // The previous worker may still be finishing its file and using its session, which is replaced
  // below; this blocks until it is done.
  WaitUntilFinished();
  const bool encoded = format_ == Format::kBest && VideoWriter::FfmpegAvailable();
  const auto files = ClaimRecordingFiles(directory_, encoded ? ".mkv" : ".y4m", !encoded);
  if (!files) {
    std::fprintf(errors_, "xmas93: cannot write a recording into %s\n", directory_.c_str());
    return false;
  }
  auto session = std::make_unique<Session>();
  session->files = *files;
  session->temporaryWav = !files->wav;
  std::string error;
  // Open comes before the sound's path is chosen, because it makes the directory TemporaryFile
  // refers to.
  const bool videoOpen = session->video.Open(files->video.string(), error);
  // The sound to mux waits in the video's own temporary directory, beside nothing of the user's.
  session->wavPath = files->wav ? files->wav->string() : session->video.TemporaryFile("audio.wav").value_or("");
  if (!videoOpen || !session->wav.Open(session->wavPath, kHostAudioRate, kHostAudioChannels)) {
    std::fprintf(errors_, "xmas93: %s\n", error.empty() ? ("cannot write " + session->wavPath).c_str() : error.c_str());
    const std::string wavPath = session->wavPath;
    session.reset();  // an encoder already started ends here, leaving its partial file
    std::error_code ec;
    for (const std::filesystem::path& p : {files->video, std::filesystem::path(wavPath)})
      if (!p.empty()) std::filesystem::remove(p, ec);
    return false;
  }
  std::fprintf(messages_, "xmas93: recording %s\n", files->name.c_str());
  std::fflush(messages_);
  Session& s = *session;
  {
    const std::lock_guard lock(mutex_);
    session_ = std::move(session);
  }
  s.worker = std::thread([this, &s] { Work(s); });
  // Set last, so that offers are turned away until the session and its worker are in place.
  accepting_.store(true);
  return true;
}

void LiveRecorder::Stop() {
  if (!accepting_.exchange(false)) return;
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so the worker cannot miss it between testing its condition and going to
    // sleep.
    if (session_) session_->stopping = true;
  }
  wake_.notify_all();
}

void LiveRecorder::WaitUntilFinished() {
  if (session_ && session_->worker.joinable()) session_->worker.join();
}

void LiveRecorder::OfferFrame(const Frame& frame) {
  if (!accepting_.load()) return;
  {
    const std::lock_guard lock(mutex_);
    // Tested again under the lock, as Stop may have run since the check above.
    if (!session_ || session_->stopping) return;
    Session& s = *session_;
    if (s.count == s.slots.size()) {
      // The encoder fell behind: this frame is lost, the one before it stands in for it.
      ++s.slots[(s.head + s.count - 1) % s.slots.size()].repeats;
      ++s.dropped;
      // The waiting sound is left in audioIn and goes with the next frame that gets a slot.
      return;
    }
    Session::Slot& slot = s.slots[(s.head + s.count) % s.slots.size()];
    slot.frame = frame;
    slot.repeats = 0;
    // Swapping keeps the time under the lock short and lets the slot's old buffer be reused.
    slot.audio.swap(s.audioIn);
    s.audioIn.clear();
    ++s.count;
  }
  wake_.notify_all();
}

void LiveRecorder::OfferAudio(const std::int16_t* interleavedStereo, std::size_t frames) {
  if (!accepting_.load()) return;
  const std::lock_guard lock(mutex_);
  if (!session_ || session_->stopping) return;
  auto& in = session_->audioIn;
  in.insert(in.end(), interleavedStereo, interleavedStereo + 2 * frames);
  // Drops the oldest samples beyond one second. Both sizes are even, so left and right never
  // change places.
  if (in.size() > 2 * kMaxWaitingAudioFrames)
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(in.size() - 2 * kMaxWaitingAudioFrames));
}

void LiveRecorder::Work(Session& s) {
  std::vector<std::int16_t> audio, aligned;
  // Takes the video's frame count as the time reached, so it must run after a frame and its
  // repeats are added.
  auto alignAudio = [&](bool finish) {
    s.aligner.Push(audio.data(), audio.size() / 2);
    audio.clear();
    aligned.clear();
    if (finish) s.aligner.Finish(s.video.frames(), aligned);
    else s.aligner.Release(s.video.frames(), aligned);
    s.wav.Write(aligned.data(), aligned.size() / 2);
  };
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return s.count > 0 || s.stopping; });
    // No frame left means Stop was called; frames still queued at that moment are written first.
    if (s.count == 0) break;
    Session::Slot& slot = s.slots[s.head];
    lock.unlock();
    s.video.AddFrame(slot.frame);  // the slot stays ours until head moves on
    lock.lock();
    const std::uint64_t repeats = std::exchange(slot.repeats, 0);
    s.head = (s.head + 1) % s.slots.size();
    --s.count;
    audio.swap(slot.audio);
    lock.unlock();
    for (std::uint64_t i = 0; i < repeats; ++i) s.video.RepeatLastFrame();
    alignAudio(false);
    lock.lock();
  }
  // Sound that arrived after the last queued frame belongs to no slot and is collected here.
  audio.swap(s.audioIn);
  const std::uint64_t dropped = s.dropped;
  lock.unlock();
  alignAudio(true);

  // Closed before Finish, which may have ffmpeg read this file.
  const bool audioWritten = s.wav.Close();
  std::string error;
  const std::optional<std::string> mux = s.temporaryWav ? std::optional(s.wavPath) : std::nullopt;
  // Finish stands first so that the video is completed even when the sound failed.
  const bool finished = s.video.Finish(mux, error) && audioWritten;
  if (s.temporaryWav) std::filesystem::remove(s.wavPath);
  lastFrames_.store(s.video.frames());
  lastDropped_.store(dropped);
  if (!finished) {
    std::fprintf(errors_, "xmas93: recording %s failed: %s\n", s.files.name.c_str(),
                 error.empty() ? ("cannot write " + s.wavPath).c_str() : error.c_str());
    return;
  }
  // At 31469 / 449 frames a second, 4206 frames give 60.0 s.
  const double seconds = static_cast<double>(s.video.frames()) * kVideoRateDenominator / kVideoRateNumerator;
  std::fprintf(messages_, "xmas93: recording %s saved: %llu frames (%.1f s)", s.files.name.c_str(),
               static_cast<unsigned long long>(s.video.frames()), seconds);
  if (dropped > 0)
    std::fprintf(messages_, "; the encoder fell behind and %llu frames were dropped (the one before shown instead)",
                 static_cast<unsigned long long>(dropped));
  if (s.files.wav) std::fprintf(messages_, "; its sound is %s", s.files.wav->filename().c_str());
  std::fputc('\n', messages_);
  std::fflush(messages_);
}

}  // namespace target
