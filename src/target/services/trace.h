// The call trace: one line per call of the show into the machine,
//   <emulated µs> <Name> <arg> <arg>... [-> <result>]
// A run of identical calls with identical results is folded into its first line followed by
// " x<count>". Kept in memory for tests and/or written to a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace target {

struct TraceLine {
  std::int64_t microseconds;  // emulated time of the first call of the run
  std::string call;           // "SetColor 7 45 45 45", "KeyWaiting -> 1"
  std::uint64_t count = 1;
};

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool enabled() const { return enabled_; }  // asked on every call of the show
  void KeepInMemory(bool keep) {
    keep_ = keep;
    enabled_ = keep_ || file_ != nullptr;
  }
  bool OpenFile(const std::string& path);  // false when the file cannot be created

  void Record(std::int64_t microseconds, std::string call);
  void Flush();  // writes the pending folded line to the file
  // Flushes and closes the file; false when any of it could not be written (a full disk):
  // a trace that lost lines must not pass for the whole run. Recording goes on in memory only.
  bool Close();

  const std::vector<TraceLine>& lines() const { return lines_; }
  void ClearMemory() { lines_.clear(); }

 private:
  void WritePending();

  bool keep_ = false;
  std::FILE* file_ = nullptr;
  bool enabled_ = false;
  TraceLine pending_;
  bool hasPending_ = false;
  std::vector<TraceLine> lines_;
};

// Quotes a text argument for the trace: "text" with \" \\ and \xNN for control bytes.
std::string TraceQuote(std::string_view text);

}  // namespace target
