// Trace lines of the data-file calls, such as `UnpackFile "DATA1" "Picture.Dat"`, built in a
// fixed buffer: the show keeps no heap of its own, and the names are short.
#pragma once

#include <string_view>

void TraceFileCall(std::string_view call, std::string_view name);
void TraceFileCall(std::string_view call, std::string_view first, std::string_view second);
