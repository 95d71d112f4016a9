// Looking at the data set: every picture as a PNG in its own palette, and one contact sheet.
#pragma once

#include <filesystem>

// Writes DIR/<name>.png for each picture and DIR/contact-sheet.png; false when a write failed.
bool WritePreviews(const std::filesystem::path& dir);
