// Looking at the data set: every picture as a PNG in its own palette, and one contact sheet;
// and the program's icon, cut from one of them.
#pragma once

#include <filesystem>

// Writes DIR/<name>.png for each picture and DIR/contact-sheet.png; false when a write failed.
bool WritePreviews(const std::filesystem::path& dir);

// Writes the program's icon, a PNG of kIconSize pixels square, made from the opening's tree.
inline constexpr int kIconSize = 128;
bool WriteIcon(const std::filesystem::path& file);
