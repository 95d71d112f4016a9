// The keyword on the command line, in any mix of cases, runs the secret part instead of the show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control/entry.h"
#include "secret_part_test_files.h"

using secret_part_tests::WriteSecretFiles;
using testing_support::TestMachine;

namespace {

// Starts at ProgramEntry, so device, rate and module come from the keys typed into the dialog and
// not from UseSettings.
TEST(SecretPart, KeywordRunsItFromTheDialogWithMusicAndNothingOfTheShow) {
  for (const char* keyword : {"WHIM", "whim", "WhIm"}) {
    target::MachineConfig config;
    config.parameters = {keyword};
    TestMachine t(config);
    WriteSecretFiles(t.dir());
    // Each time builds on the value returned by the typing before it, so the rate comes after the
    // menu choice and "x" after the rate.
    const double menu = t.Type(0.5, "h");
    const double rate = t.Type(menu + 0.2, "22050\n");
    // The prompt is answered at +0.5 s and the cycling starts some 27 s later, so "y" at +30 s
    // arrives while it runs.
    t.Tap(rate + 0.5, "x");
    t.Tap(rate + 30.0, "y");
    EXPECT_EQ(t.Run([] { ProgramEntry(); }), 0) << keyword;

    const auto calls = t.TraceCalls();
    auto has = [&](const std::string& needle) {
      return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(needle) != std::string::npos; });
    };
    // Names and texts that belong to the show; a single call containing one of them fails the
    // test.
    EXPECT_FALSE(has("DATA1")) << keyword;
    EXPECT_FALSE(has("DATA2")) << keyword;
    EXPECT_FALSE(has("Decopressing")) << keyword;
    EXPECT_FALSE(has("SaveTextPalette")) << keyword;
    EXPECT_TRUE(has("MusicStart 7 22050 0 4 \"DATA3\" -> 0")) << keyword;
    EXPECT_EQ(calls.back(), "EndProgram 0") << keyword;
    EXPECT_EQ(calls[calls.size() - 2], "MusicStop") << keyword;
    EXPECT_EQ(std::count(t.consoleLines.begin(), t.consoleLines.end(),
                         "    Secret part is tested on animals... So it's not bugfree.."),
              1)
        << keyword;
    EXPECT_FALSE(t.dir().Exists("Picture.Dat")) << keyword;
    EXPECT_FALSE(t.dir().Exists("Picture.Pal")) << keyword;
    // The secret part unpacks to just the two names above, so this one would be a leftover of the
    // show.
    EXPECT_FALSE(t.dir().Exists("Picture2.Dat")) << keyword;
  }
}

}  // namespace
