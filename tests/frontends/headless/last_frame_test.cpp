// The display's last scan-out: when the show ends, however it ends, what it left on the screen
// is taken once more, so a shot at or after the end shows it; frames before the end stay.
#include <gtest/gtest.h>

#include <stdexcept>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/runner/scripted_host.h"
#include "target/frontends/headless/headless_run.h"
#include "target/machine/keyboard.h"
#include "target/machine/machine.h"
#include "support/png_file.h"

using testing_support::TempDir;

namespace {

struct Ending {
  const char* what;
  int code;
  void (*end)();  // called after the show's last words; may return
  target::Nanoseconds writesNs = 0;  // what the ending writes itself costs
};

const Ending kEndings[] = {
    {"returning", 0, [] {}},
    {"EndProgram", 7, [] { EndProgram(7); }},
    {"a runtime error", 2, [] { FatalErrorReport(2, 0); },
     33 * target::kConsoleCharNs},  // "Runtime error 002 at 0000:0000." and CR LF
    {"a break", 255,
     [] {
       target::CurrentMachine().keyboard().RequestBreak(target::scan::kBreak, {0, 0});
       ConsoleWrite("!");
     }},
    {"an internal error", target::kExitInternal, [] { throw std::runtime_error("boom"); }},
};

// How many pixels of the shot are not black.
int LitPixels(const std::string& path) {
  const auto image = testing_support::ReadPng(path);
  if (!image) return -1;
  int lit = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) lit += image->At(x, y) != std::array<int, 3>{0, 0, 0};
  return lit;
}

TEST(LastFrame, ShotsAtOrAfterTheEndShowWhatTheShowWroteAfterItsLastRetrace) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.what);
    TempDir dir;
    target::Nanoseconds retraceAt = 0, endAt = 0;
    auto show = [&] {
      SetTextMode();
      WaitRetrace();
      retraceAt = target::CurrentMachine().nowNs();
      ConsoleWrite("The end");  // 140 us: long before the next retrace
      endAt = target::CurrentMachine().nowNs() + ending.writesNs;
      ending.end();
    };
    target::Options measure;
    measure.headless = true;
    testing::internal::CaptureStderr();
    ASSERT_EQ(target::RunHeadless(measure, show), ending.code);
    testing::internal::GetCapturedStderr();
    ASSERT_LT(endAt - retraceAt, 1'000'000);

    // The same run again, now that its end is known.
    const auto path = [&](const char* name) { return (dir.path() / name).string(); };
    target::Options options = measure;
    options.shots = {{retraceAt + 10'000, path("before.png")},
                     {endAt - 1, path("just-before.png")},
                     {endAt, path("end.png")},
                     {endAt + 1'000'000'000, path("later.png")}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(target::RunHeadless(options, show), ending.code);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("before the shot"), std::string::npos) << err;

    // Before the end: the blank screen of the retrace (at most the cursor's two lines).
    const int blank = LitPixels(path("before.png"));
    ASSERT_GE(blank, 0);
    EXPECT_EQ(LitPixels(path("just-before.png")), blank);
    const int last = LitPixels(path("end.png"));
    EXPECT_GT(last, blank + 1000);  // seven characters and more
    EXPECT_EQ(LitPixels(path("later.png")), last);
  }
}

TEST(LastFrame, AShotWhoseFrameIsTakenNoLongerKeepsARunThatWaitsForAKeyAlive) {
  // The shot's frame is the first retrace's; the show then blocks on a key no script brings,
  // and the run ends there as it would without the shot, not a retrace later.
  auto show = [] {
    SetTextMode();
    WaitMilliseconds(20);
    TakeKey();
  };
  std::string ended[2];
  for (int withShot = 0; withShot < 2; ++withShot) {
    TempDir dir;
    target::Options options;
    options.headless = true;
    if (withShot) options.shots = {{1'000'000, (dir.path() / "shot.png").string()}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(target::RunHeadless(options, show), target::kExitScriptExhausted);
    ended[withShot] = testing::internal::GetCapturedStderr();
    if (withShot) {
      EXPECT_GE(LitPixels((dir.path() / "shot.png").string()), 0);  // saved and readable
    }
  }
  EXPECT_EQ(ended[0], ended[1]);
}

}  // namespace
