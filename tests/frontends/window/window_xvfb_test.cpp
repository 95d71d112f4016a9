// The real program in a window, on a virtual X display without a window manager: it starts,
// shows the device menu (seen through its own screenshots), and closing it ends the program
// with 255; and the program without any display.
#ifdef XMAS93_HAVE_WINDOW
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_machine.h"
#include "support/png_file.h"

using testing_support::TempDir;
using testing_support::ReadText;

namespace {

const std::string kBinary = std::string(XMAS93_BINARY_DIR) + "/xmas93";
const std::string kData = std::string(XMAS93_BINARY_DIR) + "/data";
const std::string kScript = std::string(XMAS93_SOURCE_DIR) + "/tests/frontends/window/show_menu_in_window.sh";
const std::string kSessionScript = std::string(XMAS93_SOURCE_DIR) + "/tests/frontends/window/window_session.sh";

bool Have(const char* tool) { return std::system(("command -v " + std::string(tool) + " > /dev/null").c_str()) == 0; }

// Whether a text row of the screenshot (25 rows over 1200 lines) holds light-grey text.
bool RowHasText(const testing_support::RgbImage& image, int row) {
  for (int y = row * 48; y < (row + 1) * 48; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) == std::array<int, 3>{170, 170, 170}) return true;
  return false;
}

TEST(WindowUnderXvfb, ProgramStartsShowsTheMenuAndClosingEndsWith255) {
  if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make test installs them)";
  TempDir dir;
  std::filesystem::copy(kData, dir.path() / "data");  // the show runs on a copy, never on the build's
  const std::string command = "xvfb-run -a -s '-screen 0 1600x1200x24' '" + kScript + "' '" + kBinary + "' '" +
                              (dir.path() / "data").string() + "' '" + dir.path().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadText(dir.path() / "exit_code.txt"), "255\n") << ReadText(dir.path() / "stderr.txt");
  const std::string out = ReadText(dir.path() / "stdout.txt");
  EXPECT_NE(out.find("xmas93-0001.png"), std::string::npos) << out;
  EXPECT_NE(out.find("xmas93-0002.png"), std::string::npos) << out;
  for (const char* name : {"xmas93-0001.png", "xmas93-0002.png"}) {
    SCOPED_TRACE(name);
    const auto image = testing_support::ReadPng((dir.path() / name).string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1600);
    EXPECT_EQ(image->height, 1200);
    // Five rows a, b, h, l, p, an empty row, the question; nothing below it.
    for (int row = 0; row <= 4; ++row) EXPECT_TRUE(RowHasText(*image, row)) << "row " << row;
    EXPECT_FALSE(RowHasText(*image, 5));
    EXPECT_TRUE(RowHasText(*image, 6));
    for (int row = 7; row < 25; ++row) EXPECT_FALSE(RowHasText(*image, row)) << "row " << row;
  }
}

TEST(WindowWithoutDisplay, RefusesInOneLineThatSuggestsHeadlessWithCode69) {
  // SDL on its own falls back to drivers that draw nowhere; a viewer may also ask for one.
  const char* const kEnvironments[] = {"", "SDL_VIDEODRIVER=x11", "SDL_VIDEODRIVER=offscreen",
                                       "SDL_VIDEODRIVER=dummy", "XDG_RUNTIME_DIR=/nonexistent"};
  for (const char* environment : kEnvironments) {
    SCOPED_TRACE(environment);
    TempDir dir;
    // The time limit turns a run that shows nothing into a failure instead of a hang.
    const std::string command = "cd '" + dir.path().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR " + environment +
                                " timeout 20 '" + kBinary + "' > stdout.txt 2> stderr.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 69);
    const std::string err = ReadText(dir.path() / "stderr.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  }
}

// A bad line of the settings file ends a window run with 64 before any display is needed,
// naming the file and the line; a headless run never reads the file.
TEST(WindowWithoutDisplay, ABadSettingsLineEndsWith64AndHeadlessNeverReadsTheFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "config" / "xmas93");
  std::ofstream(dir.path() / "config" / "xmas93" / "xmas93.conf") << "scale=2\nlpt=3\n";
  std::ofstream(dir.path() / "break.txt") << "0.5 break\n";
  const auto run = [&](const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" +
                                (dir.path() / "config").string() + "' timeout 20 '" + kBinary + "' --dir '" + kData +
                                "' " + args + " > stdout.txt 2> stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(""), 64);
  const std::string err = ReadText(dir.path() / "stderr.txt");
  EXPECT_NE(err.find((dir.path() / "config" / "xmas93" / "xmas93.conf").string() + ":2: lpt is not a window setting"),
            std::string::npos)
      << err;
  EXPECT_EQ(run("--headless --script break.txt"), 255) << ReadText(dir.path() / "stderr.txt");
}

// One scenario of window_session.sh in a fresh directory with its own copy of the data set
// (a show that gets past the menu writes its temporary files there).
struct Session {
  TempDir dir;
  std::string out, err, exitCode;
  // `settings`: the settings file's text, if there is to be one.
  explicit Session(const std::string& scenario, const std::string& environment = "", const std::string& settings = "") {
    std::filesystem::copy(kData, dir.path() / "data");
    if (!settings.empty()) {
      std::filesystem::create_directories(dir.path() / "config" / "xmas93");
      std::ofstream(dir.path() / "config" / "xmas93" / "xmas93.conf") << settings;
    }
    const std::string command = environment + " xvfb-run -a -s '-screen 0 1600x1200x24' '" + kSessionScript + "' " + scenario +
                                " '" + kBinary + "' '" + (dir.path() / "data").string() + "' '" +
                                dir.path().string() + "'";
    const int status = std::system(command.c_str());
    if (scenario != "xgone") {  // xvfb-run fails when its server is killed under it
      EXPECT_EQ(status, 0);
    }
    out = ReadText(dir.path() / "stdout.txt");
    err = ReadText(dir.path() / "stderr.txt");
    exitCode = ReadText(dir.path() / "exit_code.txt");
  }
};

TEST(WindowUnderXvfb, WithoutASoundCardOneLineSaysTheShowRunsSilently) {
  if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make test installs them)";
  const Session run("alsa");
  EXPECT_EQ(run.exitCode, "255\n") << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("runs silently"), std::string::npos) << run.err;
}

// A trace that lost lines to a full disk must not pass for the whole run, in the window as
// headless: the window's own exit code stays, and stderr says so.
TEST(WindowUnderXvfb, ATraceThatCannotBeWrittenIsReported) {
  if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make test installs them)";
  const Session run("fulltrace");
  EXPECT_EQ(run.exitCode, "255\n") << run.err;
  EXPECT_NE(run.err.find("cannot write the trace /dev/full"), std::string::npos) << run.err;
}

// However the window goes and whatever the show is doing, the program ends as a break does.
TEST(WindowUnderXvfb, ClosingEndsWith255WhenTheWindowIsDestroyedOrTheShowIsStuck) {
  if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make test installs them)";
  for (const char* scenario : {"windowclose", "blocked"}) {
    SCOPED_TRACE(scenario);
    const Session run(scenario);
    EXPECT_EQ(run.exitCode, "255\n") << run.err;
    EXPECT_EQ(run.err, "");
  }
}

// A closed terminal or a display that goes away ends the window as closing it would, with the
// code of what happened, and removes the run's scratch directory. Xlib's own answer to a lost
// server is exit code 1, which is the show's "the music failed".
TEST(WindowUnderXvfb, AHangUpOrALostDisplayEndsWithItsCodeAndLeavesNoScratchDirectory) {
  if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make test installs them)";
  const struct {
    const char* scenario;
    const char* exitCode;
    const char* err;
  } kCases[] = {
      {"hangup", "129\n", ""},
      {"xgone", "69\n", "xmas93: the display went away (its X server closed the connection)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.scenario);
    const Session run(c.scenario);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(std::filesystem::is_directory(run.dir.path() / "tmp"));
    EXPECT_EQ(testing_support::SortedEntries(run.dir.path() / "tmp"), std::vector<std::string>{});
  }
}

// Whether a text row of a grab (rows of `rowHeight` lines from `top`, within x from `left` to
// `right`) holds the light grey of text; the pointer, black and white, does not count.
int GreyInRow(const testing_support::RgbImage& image, int top, int rowHeight, int row, int left, int right) {
  int grey = 0;
  for (int y = top + row * rowHeight; y < top + (row + 1) * rowHeight; ++y)
    for (int x = left; x < right; ++x) {
      const auto p = image.At(x, y);
      grey += p[0] > 150 && p[0] < 190 && p[1] == p[0] && p[2] == p[0];
    }
  return grey;
}

// Without a window manager nobody carries out SDL's request for full screen: the window has
// to cover the screen itself, and the picture fills it (it was drawn for 1600x1200 into the
// unchanged 1280x960 window, cropped).
TEST(WindowUnderXvfb, FullScreenWithoutAWindowManagerFillsTheScreen) {
  if (!Have("xvfb-run") || !Have("xdotool") || !Have("ffmpeg"))
    GTEST_SKIP() << "needs xvfb-run, xdotool and ffmpeg (make test installs them)";
  const Session run("fullscreen");
  EXPECT_EQ(run.exitCode, "255\n") << run.err;
  const auto screen = testing_support::ReadPng((run.dir.path() / "screen.png").string());
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->width, 1600);
  // The menu in rows of 1200 / 25 lines from the top of the screen: a, b, h, l, p, an empty
  // row, the question, nothing below; its first column at the screen's left edge.
  for (int row = 0; row <= 4; ++row) EXPECT_GT(GreyInRow(*screen, 0, 48, row, 0, 1600), 50) << "row " << row;
  EXPECT_EQ(GreyInRow(*screen, 0, 48, 5, 0, 1600), 0);
  EXPECT_GT(GreyInRow(*screen, 0, 48, 6, 0, 1600), 50);
  for (int row = 8; row < 25; ++row) EXPECT_EQ(GreyInRow(*screen, 0, 48, row, 0, 1600), 0) << "row " << row;
  EXPECT_GT(GreyInRow(*screen, 0, 48, 0, 0, 20), 0);  // "a." begins at the edge
}

// Where OpenGL is software the picture is scaled on the CPU instead: the pixels on the screen
// are the GL path's (at most the blinking cursor's cell differs, caught in another phase).
TEST(WindowUnderXvfb, TheSoftwarePathShowsTheGlPathsPixels) {
  if (!Have("xvfb-run") || !Have("xdotool") || !Have("ffmpeg"))
    GTEST_SKIP() << "needs xvfb-run, xdotool and ffmpeg (make test installs them)";
  const Session gl("menu", "SDL_RENDER_DRIVER=opengl");
  if (gl.err.find("renderer") != std::string::npos) GTEST_SKIP() << "no OpenGL on this X server: " << gl.err;
  const Session software("menu");
  const auto a = testing_support::ReadPng((gl.dir.path() / "screen.png").string());
  const auto b = testing_support::ReadPng((software.dir.path() / "screen.png").string());
  ASSERT_TRUE(a && b);
  ASSERT_EQ(std::tie(a->width, a->height), std::tie(b->width, b->height));
  int differing = 0, lit = 0;
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x) {
      differing += a->At(x, y) != b->At(x, y);
      lit += b->At(x, y) != std::array<int, 3>{0, 0, 0};
    }
  EXPECT_GT(lit, 10000);  // the menu is there
  EXPECT_LE(differing, 16 * 39);  // one character cell of the window
}

// The secret part ends some 14 ms after its switch to text mode, before the next retrace; the
// window keeps showing its closing lines (what the display scanned out last), not the green
// wipe before them.
TEST(WindowUnderXvfb, TheWindowKeepsTheSecretPartsClosingLinesAfterTheEnd) {
  if (!Have("xvfb-run") || !Have("xdotool") || !Have("ffmpeg"))
    GTEST_SKIP() << "needs xvfb-run, xdotool and ffmpeg (make test installs them)";
  const Session run("whim");
  EXPECT_EQ(run.exitCode, "0\n") << run.err;
  const auto screen = testing_support::ReadPng((run.dir.path() / "screen.png").string());
  ASSERT_TRUE(screen);
  // The 1280x960 window in the middle of the 1600x1200 screen; text rows of 960 / 25 lines.
  const int left = 160, top = 120;
  const auto greyInRow = [&](int textRow, int fromColumn) {
    int grey = 0;
    for (int y = top + textRow * 960 / 25; y < top + (textRow + 1) * 960 / 25; ++y)
      for (int x = left + fromColumn * 1280 / 80; x < left + 1280; ++x) {
        const auto p = screen->At(x, y);
        grey += p[0] > 150 && p[0] < 190 && p[1] == p[0] && p[2] == p[0];
      }
    return grey;
  };
  EXPECT_GT(greyInRow(0, 40), 50);  // beyond "  Wasn'", the first line's half
  EXPECT_GT(greyInRow(1, 40), 50);
  EXPECT_GT(greyInRow(2, 40), 50);
  // Nothing below them but the cursor in the first column, which blinks.
  for (int row = 3; row < 25; ++row) EXPECT_EQ(greyInRow(row, 1), 0) << "row " << row;
}

// The settings file sets the window; the keys' volume and mute are written back into it with
// its other lines kept; the start's hint is over the picture at first and gone after its time.
TEST(WindowUnderXvfb, SettingsFileSetsTheWindowAndKeepsWhatTheKeysChanged) {
  if (!Have("xvfb-run") || !Have("xdotool") || !Have("ffmpeg"))
    GTEST_SKIP() << "needs xvfb-run, xdotool and ffmpeg (make test installs them)";
  const Session run("settings", "", "# my window\nscale=2\nvolume=50\n");
  EXPECT_EQ(run.exitCode, "255\n") << run.err;
  EXPECT_EQ(run.out, "xmas93: volume 40 %\nxmas93: sound muted\n") << run.err;
  EXPECT_EQ(ReadText(run.dir.path() / "config" / "xmas93" / "xmas93.conf"), "# my window\nscale=2\nvolume=40\nmute=yes\n");
  const auto hint = testing_support::ReadPng((run.dir.path() / "hint.png").string());
  const auto later = testing_support::ReadPng((run.dir.path() / "later.png").string());
  ASSERT_TRUE(hint && later);
  // The 640x480 window (scale=2) in the middle of the 1600x1200 screen; the hint's white
  // glyphs in its lowest 80 lines, where the menu has nothing.
  const auto white = [](const testing_support::RgbImage& image) {
    int n = 0;
    for (int y = 360 + 400; y < 360 + 480; ++y)
      for (int x = 480; x < 480 + 640; ++x) n += image.At(x, y) == std::array<int, 3>{255, 255, 255};
    return n;
  };
  EXPECT_GT(white(*hint), 200);
  EXPECT_EQ(white(*later), 0);
}

}  // namespace
#endif  // XMAS93_HAVE_WINDOW
