/*
 * One table of key descriptions is rendered in two forms: wrapped plain text and Markdown tables.
 * Both renderers walk kSections for the order and headings and pick the matching rows of kKeys, so
 * a row whose section is missing from kSections would appear in neither. The rows are text only:
 * editing one changes what is printed, not what a key does.
 */
#include "target/runner/key_table.h"

#include <string_view>

namespace target {
namespace {

// Rows of one section are listed in the order they stand here. Adjacent string pieces are joined
// as they are, so a piece that continues needs its own trailing space. A vertical bar in a text
// would split its cell in KeyMarkdown.
constexpr KeyDef kKeys[] = {
    // ---- The window's own ----
    {KeySection::kWindow, "Alt+Enter", "",
     "desktop full screen and back to the earlier window size (on an X server without a window manager, a kiosk "
     "say, the window covers the screen itself)"},
    {KeySection::kWindow, "PrtScr or Ctrl+F5", "",
     "a screenshot, xmas93-0001.png, -0002, ... (never overwriting), 1600x1200, in the directory xmas93 was "
     "started from; its name is printed"},
    {KeySection::kWindow, "Ctrl+F7", "",
     "starts and stops a recording of what is shown and heard: xmas93-rec-0001.mkv, -0002, ... (never "
     "overwriting) in the directory xmas93 was started from, through ffmpeg (x264 lossless 4:4:4, FLAC) when it "
     "is installed, else .y4m with a .wav beside it; the name is printed at the start and when the file is "
     "complete"},
    {KeySection::kWindow, "Ctrl+F8", "",
     "mutes the sound and turns it on again (a recording then holds the silence that was heard); kept in the "
     "settings file"},
    {KeySection::kWindow, "Ctrl+F9, Ctrl+F10", "",
     "the volume 10 % down, 10 % up (0 to 100 %, printed); kept in the settings file"},
    {KeySection::kWindow, "Ctrl+F1", "", "the help: every key of the window over the picture"},
    {KeySection::kWindow, "Ctrl+F2", "",
     "the console over the picture: the DAC's 256 entries with those written in the last frame outlined, the "
     "time, frame, chapter and step, the last scan code, the music's position and channels, a timeline of the "
     "chapters reached"},
    {KeySection::kWindow, "Ctrl+F3", "",
     "pauses and goes on: emulated time, the picture and the music stand (the sound fades out)"},
    {KeySection::kWindow, "Ctrl+F4", "", "one retrace forward, paused (the first press pauses)"},
    {KeySection::kWindow, "Ctrl+F6", "",
     "slow motion: 1/2, 1/4, 1/8 of real time and back; the music slowed with its pitch"},
    {KeySection::kWindow, "Ctrl+Left, Ctrl+Right", "",
     "five seconds back, on: the run from power-on with the input given before that moment (on: with none "
     "added), at full speed, then exactly as a straight run with that input; the keys from there on make the "
     "input"},
    {KeySection::kWindow, "Ctrl+PageUp, Ctrl+PageDown", "",
     "to the start of this chapter (of the one before, within 2 s of it), to the next chapter reached so far"},
    {KeySection::kWindow, "Ctrl+Home", "", "back to power-on, the input kept: the run replays it"},
    {KeySection::kWindow, "Ctrl+Break, Ctrl+C", "",
     "a break request: the show notices it at its next key read or console write and ends with ^C (exit code "
     "255)"},
    {KeySection::kWindow, "any key", "once the show has ended",
     "closes the window, which kept the show's last screen (the greeting, the secret part's closing lines or an "
     "error report); the exit code is the show's"},

    // ---- The show's ----
    {KeySection::kShow, "a, b, ... p", "at the device menu",
     "the letter of a row picks that sound device (p: no sound); a key of no row is ignored"},
    {KeySection::kShow, "digits, Enter", "at the mixing-rate prompt",
     "the rate in Hz (22050 is a good one; the kit takes 4000 to 48000 and clamps the rest into that range); "
     "Backspace rubs out, ESC clears the line; anything but a number ends the show with \"Runtime error 106\""},
    {KeySection::kShow, "+", "in the snowfall", "faster snow, 10 ms less pause after each pass, down to none"},
    {KeySection::kShow, "-", "in the snowfall", "slower snow, 10 ms more pause after each pass"},
    {KeySection::kShow, "Space", "in the snowfall", "back to the 10 ms pause (a pause of 15 s or more becomes 15 s)"},
    {KeySection::kShow, "t or T", "in the snowfall", "snow fills every black pixel of the picture at once"},
    {KeySection::kShow, "ESC", "in the snowfall", "ends the scene; it fades out and the still picture follows"},
    {KeySection::kShow, "ESC", "in the main scene",
     "ends the copper bars (held until the frame ends); every key pressed there stays waiting for the closing "
     "picture"},
    {KeySection::kShow, "any key", "at the closing picture",
     "ends it (two or more keys already waiting end it at once), then the greeting in text mode ends the show"},
    {KeySection::kShow, "any key", "in the secret part",
     "goes on after its warning (Ctrl+Break stops it there), then ends its colour cycling"},
};

// The sections in the order they are listed, with their headings.
constexpr struct {
  KeySection section;
  // Written without a closing colon, as KeyHelp adds one and KeyMarkdown uses the text as a column
  // title.
  const char* heading;
} kSections[] = {
    {KeySection::kWindow, "Keys of the window (they never reach the show)"},
    {KeySection::kShow, "Keys of the show"},
};

constexpr std::size_t kKeyColumn = 22;  // where the descriptions start in --help
// Counts the indent too, which leaves 58 columns for the description.
constexpr std::size_t kWidth = 80;

// `text` in lines of at most kWidth columns, each after kKeyColumn blanks but the first, which
// follows `head` (on a line of its own when `head` reaches into the column).
void AppendWrapped(std::string& out, std::string head, std::string_view text) {
  std::string line = std::move(head);
  // The extra 1 keeps at least one blank before the description. With the two blanks KeyHelp puts
  // in front, key names of up to 19 characters share the line; "Ctrl+PageUp, Ctrl+PageDown" has 26
  // and gets its own.
  if (line.size() + 1 > kKeyColumn) {
    out += line + "\n";
    line.clear();
  }
  // Pads a short head, or fills the line just cleared, so both cases go on from the same column.
  line.resize(kKeyColumn, ' ');
  // Tracked apart from line.empty(), because the line already holds the head or its padding before
  // the first word.
  bool lineEmpty = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The last word has no space after it. The text must then be emptied explicitly: npos + 1
    // wraps to 0, which would give the same text again and never end the loop.
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // The 1 is the joining blank: on a line of 74 a five-letter word still fits at exactly 80, and
    // a six-letter one wraps. A word too long for any line is put on an empty one and runs over
    // the width, rather than leaving a blank line before it.
    if (!lineEmpty && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line.assign(kKeyColumn, ' ');
      lineEmpty = true;
    }
    if (!lineEmpty) line += ' ';
    line += word;
    lineEmpty = false;
  }
  // The line being built has not been written yet, so this also ends a description that never
  // wrapped.
  out += line + "\n";
}

// Joins the circumstance and the effect, as in "in the main scene: ends the copper bars"; an empty
// circumstance leaves out the colon as well.
std::string Described(const KeyDef& k) {
  std::string text = k.when;
  if (!text.empty()) text += ": ";
  return text + k.what;
}

}  // namespace

// The span points at the constant table itself, which lives as long as the program.
std::span<const KeyDef> KeyTable() { return kKeys; }

std::string KeyHelp() {
  std::string out;
  for (const auto& [section, heading] : kSections) {
    // Puts the blank line between sections only, so the help does not open with one.
    if (!out.empty()) out += "\n";
    out += std::string(heading) + ":\n";
    // The whole table is scanned for each section, so rows would be grouped properly even if the
    // sections were mixed in it.
    for (const KeyDef& k : kKeys)
      if (k.section == section) AppendWrapped(out, std::string("  ") + k.keys, Described(k));
  }
  return out;
}

std::string KeyMarkdown() {
  std::string out;
  for (const auto& [section, heading] : kSections) {
    // The blank line ends the previous table; without it the next heading would be read as one
    // more row.
    if (!out.empty()) out += "\n";
    // The heading serves as the title of the first column and the second stays blank; the row of
    // dashes is what makes Markdown take the lines as a table.
    out += "| " + std::string(heading) + " | |\n|---|---|\n";
    // Descriptions are not wrapped here, because a Markdown table row has to stay on one line.
    for (const KeyDef& k : kKeys)
      if (k.section == section) out += std::string("| ") + k.keys + " | " + Described(k) + " |\n";
  }
  return out;
}

}  // namespace target
