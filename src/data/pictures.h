// Picture files (64000 bytes) and palette files (768 bytes), their loaders and WorkPalette.
#pragma once

#include <cstdint>
#include <string_view>

// The palette file loaded last, as read: 256 x red, green, blue. Written only by LoadPalette.
extern std::uint8_t WorkPalette[768];

void LoadPicture(std::string_view name);  // into FrameBuffer offsets 0..63999
void LoadPalette(std::string_view name);  // into WorkPalette, then entries 0..255 via SetColor
void DeleteFile(std::string_view name);
