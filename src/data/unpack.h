// The unpacker of the show's run-length packed data files.
#pragma once

#include <string_view>

// Expands packedName into plainName (created, or emptied when it exists), one item at a time.
void UnpackFile(std::string_view packedName, std::string_view plainName);
