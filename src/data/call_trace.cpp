/*
 * Builds the call's name and its quoted file names in a Line on the stack, then hands the text to
 * TraceCall.
 */
#include "data/call_trace.h"

#include "display/display.h"

namespace {

// Two names of up to 255 characters each, their quotes and the call's name fit.
constexpr unsigned kLineBytes = 600;

struct Line {
  char text[kLineBytes];
  unsigned length = 0;

  // Characters that no longer fit are dropped, so an overlong name cuts the line short instead of
  // overrunning text.
  void Add(std::string_view part) {
    for (const char c : part)
      if (length < kLineBytes) text[length++] = c;
  }
  void AddQuoted(std::string_view name) {
    Add(" \"");
    Add(name);
    Add("\"");
  }
  // The view points into this Line's own buffer, so it must not outlive the Line.
  std::string_view View() const { return {text, length}; }
};

}  // namespace

void TraceFileCall(std::string_view call, std::string_view name) {
  Line line;
  line.Add(call);
  line.AddQuoted(name);
  TraceCall(line.View());
}

void TraceFileCall(std::string_view call, std::string_view first, std::string_view second) {
  Line line;
  line.Add(call);
  line.AddQuoted(first);
  line.AddQuoted(second);
  TraceCall(line.View());
}
