// Every key the viewer can press, the window's own and the show's, one row each: --help's key
// section, the man page's (made from --help) and the README's key tables all come from here.
// A new key is one more row in its section; a new section is one more KeySection with its
// heading in key_table.cpp's list of sections.
#pragma once

#include <span>
#include <string>

namespace target {

enum class KeySection {
  kWindow,  // the host's keys: they never reach the show
  kShow,    // what the show does with a key, scene by scene
};

struct KeyDef {
  KeySection section;
  const char* keys;  // as the viewer presses them: "Ctrl+F7", "PrtScr or Ctrl+F5"
  const char* when;  // where it counts ("in the snowfall"), or "" for everywhere
  const char* what;  // what it does, one sentence or a few
};

std::span<const KeyDef> KeyTable();

// The key section of --help: each section's heading, then its rows wrapped to 80 columns.
std::string KeyHelp();
// The README's key tables (Markdown), section by section.
std::string KeyMarkdown();

}  // namespace target
