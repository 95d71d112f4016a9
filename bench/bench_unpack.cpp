// Host time of UnpackFile on a 64,000-byte picture (goal: well under a millisecond), and of
// LoadPicture reading it back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/packer.h"
#include "data/pictures.h"
#include "data/unpack.h"
#include "target/runner/scripted_host.h"
#include "target/machine/machine.h"

namespace {

// A picture with flat areas, dithered ramps and noise, as the show's pictures have.
std::vector<std::uint8_t> SamplePicture() {
  std::vector<std::uint8_t> pixels(64000);
  // A fixed seed gives the same picture, and so the same packed size, on every run.
  std::uint32_t noise = 12345;
  for (int i = 0; i < 64000; ++i) {
    const int x = i % 320, y = i / 320;
    // Unsigned arithmetic wraps modulo 2^32 as the generator needs. The noise is taken from the
    // top byte, since the low bits of such a generator repeat after short cycles.
    noise = noise * 1103515245u + 12345u;
    if (y < 80) pixels[i] = 0;
    else if (y < 140) pixels[i] = static_cast<std::uint8_t>(16 + (y + ((x ^ y) & 3)) / 4);
    else pixels[i] = static_cast<std::uint8_t>((noise >> 24) % 200);
  }
  return pixels;
}

struct Fixture {
  std::filesystem::path dir;
  // Declared before the machine that is built on it, so it is also destroyed after it.
  target::ScriptedHost host;
  std::unique_ptr<target::Machine> machine;
  std::unique_ptr<target::MachineInstallation> installation;

  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("xmas93-bench-unpack-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> packed = PackBytes(SamplePicture());
    std::ofstream(dir / "Cop.Dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    target::MachineConfig config;
    config.directory = dir;
    machine = std::make_unique<target::Machine>(config, host);
    installation = std::make_unique<target::MachineInstallation>(*machine);
  }
  ~Fixture() {
    // The installation refers to the machine, so it goes first; the directory is removed once the
    // machine is gone.
    installation.reset();
    machine.reset();
    // With an error code a failed removal does not throw, which would end the program from inside
    // a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_UnpackPicture(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) UnpackFile("Cop.Dat", "Picture.Dat");
  // Counts unpacked bytes, so the rate is that of the output and not of the smaller or larger
  // packed file.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_UnpackPicture)->Unit(benchmark::kMicrosecond);

void BM_UnpackAndLoadPicture(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    UnpackFile("Cop.Dat", "Picture.Dat");
    LoadPicture("Picture.Dat");
  }
}
BENCHMARK(BM_UnpackAndLoadPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
