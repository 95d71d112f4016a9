// show_digest DATA SCRIPT OUT: plays the whole show from DATA on the show runner with the
// script's input, each run in a process of its own, as a fresh run is. Writes into OUT what a
// restarted run is held to: `trace` (the run from its last power-on), `frames` (emulated time,
// retrace count and a digest of every frame the retraces took; a line "seek" where a seek
// went back), `sound` (the samples the last machine mixed from its power-on, their count and
// a digest of each second). The console goes to stdout; the exit code is the run's.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "control/entry.h"
#include "target/machine/machine.h"
#include "target/machine/scanout.h"
#include "target/runner/scripted_run.h"
#include "target/services/kit/kit.h"

namespace {

template <typename Array>
std::string_view Bytes(const Array& a) {
  return {reinterpret_cast<const char*>(a.data()), a.size() * sizeof a[0]};
}

std::size_t Digest(const target::Frame& frame) {
  std::string all(1, static_cast<char>(frame.mode));
  all += frame.mode == target::VideoMode::kGraphics320x200 ? Bytes(frame.pixels) : Bytes(frame.text);
  all += Bytes(frame.dac);
  all += std::to_string(frame.cursorRow) + "," + std::to_string(frame.cursorColumn) + (frame.cursorOn ? "+" : "-");
  return std::hash<std::string>{}(all);
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: show_digest DATA SCRIPT OUT\n");
    return 64;
  }
  const std::string out = argv[3];
  std::string error;
  auto plan = target::PlanRun(ReadFile(argv[2]), {}, error);
  if (!plan) {
    std::fprintf(stderr, "show_digest: %s: %s\n", argv[2], error.c_str());
    return 64;
  }
  target::MachineConfig config;
  config.directory = argv[1];
  target::ScriptedRun run(config, std::move(*plan), [](const target::Shot&, const target::Frame&) {}, out + "/trace");
  std::ofstream frames(out + "/frames");
  target::Frame frame;
  run.onRetrace = [&](target::Machine& m) {
    target::TakeFrame(m, frame);
    frames << m.nowNs() << ' ' << frame.index << ' ' << Digest(frame) << '\n';
  };
  std::vector<std::int16_t> sound;
  auto listen = [&sound](target::Machine& m) {
    sound.clear();
    m.kit().PullByEmulatedTime([&sound](const std::int16_t* s, std::size_t n) { sound.insert(sound.end(), s, s + 2 * n); });
  };
  run.beforeSeek = [&frames](target::Machine& m) {
    m.kit().PullByEmulatedTime(nullptr);
    frames << "seek\n";
  };
  run.onSeekPowerOn = [&listen](target::Machine& m, target::Nanoseconds) { listen(m); };
  if (!run.PowerOn()) return 73;
  listen(run.machine());
  const int code = run.Finish(run.RunShow([] { ProgramEntry(); }));

  std::ofstream seconds(out + "/sound");
  seconds << sound.size() << " samples\n";
  constexpr std::size_t kSecond = 48000 * 2;
  for (std::size_t at = 0; at < sound.size(); at += kSecond) {
    const std::vector<std::int16_t> part(sound.begin() + static_cast<long>(at),
                                         sound.begin() + static_cast<long>(std::min(at + kSecond, sound.size())));
    seconds << at / kSecond << ' ' << std::hash<std::string_view>{}(Bytes(part)) << '\n';
  }
  return frames && seconds ? code : 73;
}
