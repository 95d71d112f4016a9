/*
 * Folds runs of identical calls, separately for memory and for the file: memory raises the count
 * of its last line, while the file's line is held back until a different call, a flush or the
 * close writes it.
 */
#include "target/services/trace.h"

namespace target {

Trace::~Trace() { Close(); }

bool Trace::OpenFile(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  enabled_ = keep_ || file_ != nullptr;
  return file_ != nullptr;
}

void Trace::Record(std::int64_t microseconds, std::string call) {
  if (keep_) {
    if (!lines_.empty() && lines_.back().call == call)
      ++lines_.back().count;
    else
      lines_.push_back({microseconds, call, 1});
  }
  if (!file_) return;
  if (hasPending_ && pending_.call == call) {
    ++pending_.count;
    return;
  }
  WritePending();
  pending_ = {microseconds, std::move(call), 1};
  hasPending_ = true;
}

void Trace::WritePending() {
  if (!hasPending_ || !file_) return;
  if (pending_.count > 1)
    std::fprintf(file_, "%lld %s x%llu\n", static_cast<long long>(pending_.microseconds),
                 pending_.call.c_str(), static_cast<unsigned long long>(pending_.count));
  else
    std::fprintf(file_, "%lld %s\n", static_cast<long long>(pending_.microseconds),
                 pending_.call.c_str());
  // After a Flush an identical call starts a new line in the file, though memory still folds it.
  hasPending_ = false;
}

void Trace::Flush() {
  WritePending();
  if (file_) std::fflush(file_);
}

bool Trace::Close() {
  if (!file_) return true;
  Flush();
  // The stream's error flag remembers earlier failed writes, and fclose can fail on its own, so
  // both are checked.
  bool written = std::ferror(file_) == 0;
  if (std::fclose(file_) != 0) written = false;
  file_ = nullptr;
  enabled_ = keep_;
  return written;
}

std::string TraceQuote(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Unsigned, so bytes from 0x80 up are not taken for control bytes and pass unchanged; 0x1B
    // becomes \x1B.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

}  // namespace target
