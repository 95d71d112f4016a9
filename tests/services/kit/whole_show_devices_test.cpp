// The whole show run headless with --wav, once for every device of the menu: silent until the
// snowfall scene starts the music, sounding after. Needs this build's makedata.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/entry.h"
#include "services/kit/stream_capture.h"
#include "support/wav_reading.h"
#include "show/data_set.h"
#include "support/test_machine.h"
#include "target/frontends/headless/headless_run.h"

namespace {

namespace fs = std::filesystem;

TEST(WholeShowDevices, EveryMenuDeviceIsSilentBeforeTheSnowfallAndSoundsAfter) {
  if (!fs::exists(fs::path(XMAS93_BINARY_DIR) / "makedata")) GTEST_SKIP() << "makedata is not built";
  testing_support::TempDir data;
  ASSERT_TRUE(show_tests::MakeDataSet(data.path()));

  target::MachineConfig machine;
  machine.parallelPorts = 3;
  machine.stereoOn1Port = 1;
  testing_support::TestMachine probe(machine);
  probe.machine().kit().Init();

  int devices = 0;
  for (const target::DeviceRow& row : probe.machine().kit().menuRows()) {
    if (row.code == 255) continue;
    ++devices;
    testing_support::TempDir run;
    for (const auto& entry : fs::directory_iterator(data.path())) fs::copy_file(entry.path(), run.path() / entry.path().filename());
    // The music starts with the snowfall scene, at about 23 s; the run is closed at 30 s.
    std::ofstream(run.path() / "script.txt") << "0.5 type " << row.key << "\n1.0 type 22050\\n\n30.0 quit\n";

    target::Options options;
    options.headless = true;
    options.machine = machine;
    options.machine.directory = run.path();
    options.scriptPath = (run.path() / "script.txt").string();
    options.wavPath = (run.path() / "show.wav").string();
    target::RunHeadless(options, [] { ProgramEntry(); });

    const auto wav = kit_testing::ReadWavFile(run.path() / "show.wav");
    ASSERT_TRUE(wav) << row.name;
    ASSERT_EQ(wav->samples.size(), 2u * 30 * 48'000) << row.name;
    EXPECT_EQ(kit_testing::Rms(wav->samples, kit_testing::kLeft, 0, 20), 0) << row.name;
    const double sounding = kit_testing::Rms(wav->samples, kit_testing::kLeft, 25, 30) +
                            kit_testing::Rms(wav->samples, kit_testing::kRight, 25, 30);
    EXPECT_GT(sounding, 500) << row.name;
  }
  EXPECT_EQ(devices, 11);
}

}  // namespace
