// libFuzzer: the number conversion of ConsoleReadNumber takes any token without crashing, and
// a plain run of up to nine decimal digits always converts to its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "target/services/line_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string token(reinterpret_cast<const char*>(data), size);
  const auto value = target::ParseNumberToken(token);
  bool digitsOnly = !token.empty() && token.size() <= 9;
  for (const char c : token) digitsOnly = digitsOnly && c >= '0' && c <= '9';
  if (digitsOnly && (!value || *value != std::atoi(token.c_str()))) std::abort();
  return 0;
}
