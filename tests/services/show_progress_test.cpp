// What the console reads of the show without a call of its own: the DAC entries written in a
// retrace period, the chapters the show's file reads and mode changes mark, and its steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "support/test_machine.h"
#include "target/machine/scanout.h"

using testing_support::TestMachine;

namespace {

// A retrace lasts 64 us and a wait inside one returns at once: the show works between waits.
void Work() { target::CurrentMachine().Advance(200 * target::kNanosecondsPerMicrosecond); }

std::vector<int> Marked(const target::DacWriteMask& mask) {
  std::vector<int> out;
  for (int i = 0; i < 256; ++i)
    if (mask.test(static_cast<std::size_t>(i))) out.push_back(i);
  return out;
}

std::vector<std::string> Labels(const target::Machine& m) {
  std::vector<std::string> out;
  for (const auto& c : m.progress().chapters()) out.push_back(c.label);
  return out;
}

// Each frame marks what was written in the period before it: a component alone marks its
// entry, an entry written twice is marked once, and a period without writes marks nothing.
TEST(DacWriteMask, EachFrameMarksTheEntriesWrittenInThePeriodBeforeIt) {
  TestMachine t;
  std::vector<std::vector<int>> frames;
  t.host().onRetrace = [&](target::Machine& m) {
    target::Frame f;
    target::TakeFrame(m, f);
    frames.push_back(Marked(f.dacWritten));
  };
  t.Run([] {
    SetGraphicsMode();
    WaitRetrace();  // the mode set loaded the whole palette
    Work();
    WaitRetrace();  // nothing written
    Work();
    SetColor(7, 1, 2, 3);
    SetColor(255, 0, 0, 0);
    SetColor(7, 4, 5, 6);
    WaitRetrace();
    Work();
    target::CurrentMachine().OutDacIndex(40);
    target::CurrentMachine().OutDacData(9);  // red alone
    WaitRetrace();
    Work();
    WaitRetrace();
  });
  ASSERT_GE(frames.size(), 5u);
  const std::size_t n = frames.size();
  EXPECT_EQ(frames[n - 5].size(), 256u);
  EXPECT_EQ(frames[n - 4], std::vector<int>{});
  EXPECT_EQ(frames[n - 3], (std::vector<int>{7, 255}));
  EXPECT_EQ(frames[n - 2], std::vector<int>{40});
  EXPECT_EQ(frames[n - 1], std::vector<int>{});
}

// Temporary files the run wrote itself are no chapter; a data file read or a mode change is,
// unless it comes within a second of the chapter's start. The power-on chapter is the dialog,
// however quickly it ends.
TEST(ShowChapters, DataFileReadsAndModeChangesMarkChaptersAndTemporaryFilesDoNot) {
  TestMachine t;
  t.dir().Write("Cop.Dat", std::vector<std::uint8_t>(10, 1));
  t.dir().Write("Cop.Pal", std::vector<std::uint8_t>(10, 2));
  t.dir().Write("Snow.dat", std::vector<std::uint8_t>(10, 3));
  auto open = [](std::string_view name) {
    DosHandle h;
    ASSERT_EQ(DosOpenRead(name, h), 0) << name;
    DosClose(h);
  };
  t.Run([&] {
    WaitMilliseconds(200);
    open("COP.DAT");  // 0.2 s: a new chapter all the same
    open("Cop.Pal");  // its palette: the same chapter
    SetGraphicsMode();
    WaitMilliseconds(2000);
    DosHandle h;
    ASSERT_EQ(DosCreate("Picture.Dat", h), 0);
    DosClose(h);
    WaitMilliseconds(2000);
    open("picture.dat");  // written by the run: no chapter
    WaitMilliseconds(2000);
    open("Snow.dat");
    WaitMilliseconds(2000);
    SetTextMode();
  });
  const target::Machine& m = t.machine();
  EXPECT_EQ(Labels(m), (std::vector<std::string>{"power on", "COP.DAT", "Snow.dat", "text mode"}));
  const auto& chapters = m.progress().chapters();
  EXPECT_EQ(chapters[1].startNs / 1000, 200'000 + 100);  // after the open's 100 us
}

// Steps: the retrace periods the show waited in (two waits in one retrace are one step) and
// its millisecond waits, counted afresh in each chapter; the waits of the last second give
// the show's own frame rate.
TEST(ShowChapters, StepsCountRetracePeriodsWaitedAndMillisecondWaitsSinceTheChapterBegan) {
  TestMachine t;
  t.dir().Write("Cop.Dat", std::vector<std::uint8_t>(10, 1));
  t.Run([] {
    SetGraphicsMode();
    for (int i = 0; i < 5; ++i) WaitMilliseconds(300);
    DosHandle h;
    DosOpenRead("Cop.Dat", h);
    for (int i = 0; i < 100; ++i) {
      WaitRetrace();
      WaitRetrace();  // inside the same retrace: returns at once
      Work();
    }
    WaitMilliseconds(1);
  });
  const target::ShowProgress& p = t.machine().progress();
  EXPECT_EQ(p.current().label, "Cop.Dat");
  EXPECT_EQ(p.stepsInChapter().retraceWaits, 100u);
  EXPECT_EQ(p.stepsInChapter().millisecondWaits, 1u);
  EXPECT_EQ(p.totals().millisecondWaits, 6u);
  // 70.09 retraces a second: 70 or 71 starts fall into any second.
  const int rate = p.RetraceWaitsInSecondBefore(t.machine().nowNs());
  EXPECT_TRUE(rate == 70 || rate == 71) << rate;
}

}  // namespace
