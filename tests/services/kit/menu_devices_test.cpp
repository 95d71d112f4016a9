// The show's own module through every device of the menu: each one sounds. Needs the data set
// (build/data/DATA3); skipped in a tree that has not built it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/kit/stream_capture.h"
#include "support/test_machine.h"

namespace {

// A file that cannot be opened gives an empty vector, because the iterators then meet at once. The
// test reads that as its cue to skip.
std::vector<std::uint8_t> DataSetModule() {
  std::ifstream in(std::filesystem::path(XMAS93_BINARY_DIR) / "data" / "DATA3", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MenuDevices, EveryDevicePlaysTheShowsModuleAudibly) {
  const std::vector<std::uint8_t> module = DataSetModule();
  if (module.empty()) GTEST_SKIP() << "no data set at " XMAS93_BINARY_DIR "/data (build the dataset target)";

  target::MachineConfig config;
  config.parallelPorts = 3;
  config.soundBlasterPort = 0x220;
  config.stereoOn1Port = 1;
  // The probe only supplies the menu's rows. Each device then starts on a machine of its own, so
  // no sound state carries over from the row before.
  for (const bool clean : {false, true}) {
    config.cleanAudio = clean;
    testing_support::TestMachine probe(config);
    probe.machine().kit().Init();
    int devices = 0;
    for (const target::DeviceRow& row : probe.machine().kit().menuRows()) {
      if (row.code == 255) continue;  // "Silence!"
      ++devices;
      testing_support::TestMachine t(config);
      // Declared after the machine, so it is destroyed first and detaches its callback while the
      // machine still exists.
      kit_testing::StreamCapture capture(t.machine());
      ASSERT_EQ(kit_testing::StartModule(t, module, row.code, 22'050), 0) << row.name;
      capture.Play(6.0);
      const double left = kit_testing::Rms(capture.samples, kit_testing::kLeft, 0, 6.0);
      const double right = kit_testing::Rms(capture.samples, kit_testing::kRight, 0, 6.0);
      // The sides are added, so a device heard on one side alone can still pass.
      EXPECT_GT(left + right, 300) << row.name << (clean ? " clean" : "");
      t.machine().kit().Stop();
    }
    // Without this count an empty menu would pass, since the loop would check nothing.
    EXPECT_EQ(devices, 11);
  }
}

}  // namespace
