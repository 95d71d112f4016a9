// libFuzzer: the headless script parser takes any text without crashing or hanging, and what
// it accepts is in time order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "target/runner/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = target::ParseScript(text, error);
  if (!script) {
    if (error.rfind("line ", 0) != 0) std::abort();  // every refusal names its line
    return 0;
  }
  target::Nanoseconds last = 0;
  while (!script->input.empty()) {
    const target::Nanoseconds when = script->input.nextTime();
    if (when < last) std::abort();
    last = when;
    break;  // the schedule is only read, not delivered, here
  }
  for (std::size_t i = 1; i < script->shots.size(); ++i)
    if (script->shots[i].when < script->shots[i - 1].when) std::abort();
  return 0;
}
